// One mode of the create-room mode chooser: labels itself with its mode's string and, when its
// button is clicked, hands itself to the drop-down controller (r_DropdownController).
#pragma once

#include "lobby/room_properties.h"
#include "platform/core/ComponentType.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace brix {

class r_DropdownItem : public Component {
public:
    ComponentRef<Text> m_Text;
    ComponentRef<Button> m_Button;
    lobby::ModeOptions m_Option = lobby::ModeOptions::DM;

    void awake() override;

    static void describe(ComponentType<r_DropdownItem>& t) {
        t.field("m_Text", &r_DropdownItem::m_Text)
            .field("m_Button", &r_DropdownItem::m_Button)
            .field("m_Option", &r_DropdownItem::m_Option);
    }
};

} // namespace brix
