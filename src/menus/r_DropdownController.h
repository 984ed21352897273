// The create-room menu's game-mode chooser: a button that opens and closes a list of
// r_DropdownItem, one per mode. When it starts it sets the menu's mode to DefaultMode; a picked
// item sets the menu's mode and applies that mode's defaults. Reachable through instance(); its
// items call SelectedItemFromDropdown. The button on its object sends it "OnClick".
#pragma once

#include "lobby/room_properties.h"
#include "platform/core/ComponentType.h"
#include "platform/ui/Text.h"

#include <string>
#include <string_view>

namespace brix {

class Engine;
class r_DropdownItem;

class r_DropdownController : public Component {
public:
    ComponentRef<Text> m_DropButtonText;
    ObjectRef m_Content; // the list of items
    lobby::ModeOptions DefaultMode = lobby::ModeOptions::Wave_Survival;

    struct Shared {
        ComponentRef<r_DropdownController> instance;
    };
    static r_DropdownController* instance(Engine& e);

    void awake() override;
    void start() override;

    void OnClick();
    void OpenContent(bool open);
    void SelectedItemFromDropdown(r_DropdownItem* item);
    static std::string SplitSortModeToString(std::string_view text) {
        return lobby::underscoresToSpaces(text);
    }

    static void describe(ComponentType<r_DropdownController>& t) {
        t.field("m_DropButtonText", &r_DropdownController::m_DropButtonText)
            .field("m_Content", &r_DropdownController::m_Content)
            .field("DefaultMode", &r_DropdownController::DefaultMode)
            .message("OnClick", &r_DropdownController::OnClick)
            .message("OpenContent", &r_DropdownController::OpenContent);
    }

private:
    void choose(const std::string& mode);
};

} // namespace brix
