/*
 * Makes a mode the current one, either the default at start or a picked item's, by sending its
 * string through choose() to the button label and then to the menu.
 */
#include "menus/r_DropdownController.h"

#include "menus/r_DropdownItem.h"
#include "menus/r_MenuUIController.h"
#include "platform/core/Engine.h"

namespace brix {

r_DropdownController* r_DropdownController::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

void r_DropdownController::awake() {
    Shared& s = engine().local<Shared>();
    // The latest controller to awake wins, and a different earlier one is destroyed so that
    // instance() has one answer.
    if (r_DropdownController* old = s.instance.get(); old && old != this) engine().destroy(old);
    s.instance = this;
}

void r_DropdownController::start() {
    choose(lobby::modeString(DefaultMode));
}

void r_DropdownController::choose(const std::string& mode) {
    if (Text* t = m_DropButtonText.get()) t->text = mode;
    if (r_MenuUIController* m = r_MenuUIController::instance(engine())) {
        // The mode is stored first because UpdateGameMode looks up its rules by m_GameMode.
        m->m_GameMode = mode;
        m->UpdateGameMode();
    }
}

void r_DropdownController::OnClick() {
    if (GameObject* c = m_Content.get()) c->setActive(!c->activeSelf());
}

void r_DropdownController::OpenContent(bool open) {
    if (GameObject* c = m_Content.get()) c->setActive(open);
}

void r_DropdownController::SelectedItemFromDropdown(r_DropdownItem* item) {
    if (!item) return;
    choose(lobby::modeString(item->m_Option));
    OpenContent(false);
}

} // namespace brix
