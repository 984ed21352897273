// A text display of the stored rank: every frame its text reads prefix + stored "Level" + sufix
// (0 when missing; clamped to the rank table once one is known). Placed in menus beside a Text,
// which it takes on creation.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

#include <string>

namespace brix {

class ShowLevel : public Component {
public:
    std::string prefix = "Level: ";
    std::string sufix;
    ComponentRef<Text> txt;

    void awake() override;
    void update() override;

    static void describe(ComponentType<ShowLevel>& t) {
        t.field("prefix", &ShowLevel::prefix).field("sufix", &ShowLevel::sufix);
    }
};

} // namespace brix
