/*
 * Turns named player actions into clicks and typing on the live menu's controls. Actions on the
 * menu controller's own controls look it up again through menu(), so no pointer to it is kept
 * between calls. They then go through press, type or stepTo, which return false and leave a reason
 * through fail(). Choices are confirmed by comparing the text on screen with the wanted text, not
 * by index. A success does not clear problem_, so it is meaningful only right after an action has
 * returned false.
 */
#include "menus/MenuPilot.h"

#include "lobby/MenuState.h"
#include "menus/r_DropdownController.h"
#include "menus/r_DropdownItem.h"
#include "menus/r_MenuServerListItem.h"
#include "menus/r_MenuUIController.h"
#include "platform/core/Engine.h"

namespace brix {

r_MenuUIController* MenuPilot::menu() const {
    return r_MenuUIController::instance(*engine_);
}

// Without a menu the answer is false, whatever state is asked for.
bool MenuPilot::inState(MenuState s) const {
    r_MenuUIController* m = menu();
    return m && m->m_State == s;
}

// Returns false so that a caller can record the reason and leave in one statement.
bool MenuPilot::fail(std::string why) {
    problem_ = std::move(why);
    return false;
}

bool MenuPilot::press(Button* b, std::string_view what) {
    if (!b) return fail("the menu has no " + std::string(what) + " button");
    // A button that exists can still refuse the click, and that gets a different message from a
    // button that is missing.
    if (!b->click()) return fail("the " + std::string(what) + " button cannot be pressed now");
    return true;
}

bool MenuPilot::type(InputField* f, std::string text, std::string_view what) {
    if (!f) return fail("the menu has no " + std::string(what) + " field");
    if (!f->setTextFromUser(std::move(text)))
        return fail("the " + std::string(what) + " field takes no typing now");
    f->deactivateInputField();
    return true;
}

bool MenuPilot::openCreatePanel() {
    r_MenuUIController* m = menu();
    return m ? press(m->CreateRoomBtm.get(), "create-room") : fail("no menu");
}
bool MenuPilot::backToServers() {
    r_MenuUIController* m = menu();
    return m ? press(m->CRLobbyServersBtn.get(), "back-to-servers") : fail("no menu");
}
bool MenuPilot::pressContinue() {
    r_MenuUIController* m = menu();
    return m ? press(m->CRContinueBtn.get(), "continue") : fail("no menu");
}
bool MenuPilot::pressRefresh() {
    r_MenuUIController* m = menu();
    return m ? press(m->m_RefreshServersButton.get(), "refresh") : fail("no menu");
}
bool MenuPilot::pressChangeServer() {
    r_MenuUIController* m = menu();
    return m ? press(m->ChangeServerBtn.get(), "change-server") : fail("no menu");
}

// Recognises a region button by its wiring: one of its persistent calls carries a message equal to
// the token. The first match decides the result, even if its press is refused.
bool MenuPilot::pressRegion(std::string_view token) {
    for (Button* b : engine_->findObjectsOfType<Button>(false))
        for (const PersistentCall& call : b->onClick.persistentCalls())
            if (call.message == token) return press(b, "region " + std::string(token));
    return fail("no region button for '" + std::string(token) + "' is shown");
}

bool MenuPilot::chooseMode(std::string_view mode) {
    r_DropdownController* dd = r_DropdownController::instance(*engine_);
    if (!dd || !dd->isActiveAndEnabled()) return fail("the mode drop-down is not shown");
    GameObject* list = dd->m_Content.get();
    if (!list) return fail("the mode drop-down has no list");
    // The button toggles the list, so it is pressed only while the list is closed; pressing it
    // with the list open would hide the items searched next.
    if (!list->activeSelf() && !press(dd->getComponent<Button>(), "mode drop-down")) return false;
    for (r_DropdownItem* item : list->getComponentsInChildren<r_DropdownItem>(false)) {
        // Items label themselves from their mode in awake, so the wanted mode must equal that
        // label exactly.
        Text* label = item->m_Text.get();
        if (label && label->text == mode)
            return press(item->m_Button.get(), "mode '" + std::string(mode) + "'");
    }
    return fail("the mode drop-down offers no '" + std::string(mode) + "'");
}

// Reads before each press, so an option already shown costs no click. With a count of 3 there are
// up to four comparisons and three presses, the last pass only comparing. From a valid index two
// presses would reach every option, but a stepper that starts on a bad index clamps it first and
// may need the third. A count of 0 compares once and presses nothing.
bool MenuPilot::stepTo(Button* right, size_t count, const std::string& want, std::string_view what,
                       std::string (MenuPilot::*shown)() const) {
    for (size_t i = 0; i <= count; ++i) {
        if ((this->*shown)() == want) return true;
        if (i < count && !press(right, what)) return false;
    }
    return fail("the " + std::string(what) + " options do not offer " + want);
}

// Reads the label and not the index, so the result is what the player sees; a missing menu or text
// gives an empty string.
std::string MenuPilot::playersShown() const {
    r_MenuUIController* m = menu();
    return m && m->PlayersText ? m->PlayersText->text : std::string();
}
std::string MenuPilot::botsShown() const {
    r_MenuUIController* m = menu();
    return m && m->BotsText ? m->BotsText->text : std::string();
}
std::string MenuPilot::killsShown() const {
    r_MenuUIController* m = menu();
    return m && m->RoundKillsText ? m->RoundKillsText->text : std::string();
}
std::string MenuPilot::mapShown() const {
    r_MenuUIController* m = menu();
    return m && m->MapName ? m->MapName->text : std::string();
}

bool MenuPilot::chooseMap(std::string_view mapName) {
    r_MenuUIController* m = menu();
    if (!m) return fail("no menu");
    return stepTo(m->ChangeMapsRightBtn.get(), m->MaxMaps.size(), std::string(mapName), "map",
                  &MenuPilot::mapShown);
}
bool MenuPilot::choosePlayers(int count) {
    r_MenuUIController* m = menu();
    if (!m) return fail("no menu");
    // A mode without rules has no list, so n is 0 and stepTo only compares.
    size_t n = m->playerList() ? m->playerList()->size() : 0;
    return stepTo(m->ChangePlayersRightBtn.get(), n, std::to_string(count), "player-count",
                  &MenuPilot::playersShown);
}
bool MenuPilot::chooseBots(int count) {
    r_MenuUIController* m = menu();
    if (!m) return fail("no menu");
    size_t n = m->botList() ? m->botList()->size() : 0;
    return stepTo(m->ChangeBotsRightBtn.get(), n, std::to_string(count), "bot-count", &MenuPilot::botsShown);
}
// One kill list serves all modes, so unlike the player and bot counts this needs no mode chosen
// first.
bool MenuPilot::chooseKillLimit(int kills) {
    r_MenuUIController* m = menu();
    if (!m) return fail("no menu");
    return stepTo(m->ChangeKillsRightBtn.get(), m->MaxKills.size(), std::to_string(kills), "kill-limit",
                  &MenuPilot::killsShown);
}

// The field's change listener puts the cleaned name back, so the field may end up reading
// something other than the typed text.
bool MenuPilot::typePlayerName(std::string text) {
    r_MenuUIController* m = menu();
    return m ? type(m->PlayerNameInput.get(), std::move(text), "player-name") : fail("no menu");
}
bool MenuPilot::typeRoomName(std::string text) {
    r_MenuUIController* m = menu();
    return m ? type(m->CRRoomNameText.get(), std::move(text), "room-name") : fail("no menu");
}
bool MenuPilot::typeRoomPassword(std::string text) {
    r_MenuUIController* m = menu();
    return m ? type(m->CRPassword.get(), std::move(text), "room-password") : fail("no menu");
}
bool MenuPilot::typeJoinPassword(std::string text) {
    r_MenuUIController* m = menu();
    return m ? type(m->PasswordInput.get(), std::move(text), "join-password") : fail("no menu");
}
bool MenuPilot::typeSearch(std::string text) {
    r_MenuUIController* m = menu();
    return m ? type(m->m_SearchRoomInput.get(), std::move(text), "search") : fail("no menu");
}

// The entries are borrowed from the menu, so ask again after a refresh of the list and do not keep
// the pointers.
std::vector<r_MenuServerListItem*> MenuPilot::serverEntries() const {
    std::vector<r_MenuServerListItem*> out;
    r_MenuUIController* m = menu();
    if (!m) return out;
    for (r_MenuServerListItem* e : m->entries())
        if (e->isActiveAndEnabled()) out.push_back(e);
    return out;
}

// Compares with the name as displayed, which Setup has passed through printableText. If two rooms
// show the same name, the first entry is returned.
r_MenuServerListItem* MenuPilot::serverEntry(std::string_view roomName) const {
    for (r_MenuServerListItem* e : serverEntries())
        if (e->ServerName && e->ServerName->text == roomName) return e;
    return nullptr;
}

// True means only that the button took the click; whether the join itself failed is told by the
// menu's status text.
bool MenuPilot::join(std::string_view roomName) {
    r_MenuServerListItem* e = serverEntry(roomName);
    if (!e) return fail("the server list shows no '" + std::string(roomName) + "'");
    return press(e->Action.get(), "join");
}

// An unknown key gives an empty string, just as a missing text does, so the caller cannot tell the
// two apart.
std::string MenuPilot::shownText(std::string_view what) const {
    r_MenuUIController* m = menu();
    if (!m) return {};
    if (what == "players") return playersShown();
    if (what == "bots") return botsShown();
    if (what == "kills") return killsShown();
    if (what == "map") return mapShown();
    if (what == "status") return m->LobbyStatusTxt ? m->LobbyStatusTxt->text : std::string();
    if (what == "mode") {
        r_DropdownController* dd = r_DropdownController::instance(*engine_);
        return dd && dd->m_DropButtonText ? dd->m_DropButtonText->text : std::string();
    }
    return {};
}

} // namespace brix
