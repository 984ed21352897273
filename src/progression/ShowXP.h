// A text display of the stored XP: every frame its text reads prefix + stored "XP" + sufix (0
// when missing). Placed in menus beside a Text, which it takes on creation.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

#include <string>

namespace brix {

class ShowXP : public Component {
public:
    std::string prefix = "XP: ";
    std::string sufix;
    ComponentRef<Text> txt;

    void awake() override;
    void update() override;

    static void describe(ComponentType<ShowXP>& t) {
        t.field("prefix", &ShowXP::prefix).field("sufix", &ShowXP::sufix);
    }
};

} // namespace brix
