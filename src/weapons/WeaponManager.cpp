/*
 * Keeps one weapon of the list in hand and moves between them on request. Keys, scrolling, the
 * room's list and the gun game all end in switchTo, which starts the timed SwitchWeapons routine
 * and changes index at once. Manual requests pass through directSelection, which waits for
 * canSwitch and asks the room's and player's rules; automatic ones go straight to switchTo. A slot
 * found by scrollSearch travels in changewep to the next frame's directSelection, so both manual
 * ways share the same checks and refusal notice.
 */
#include "weapons/WeaponManager.h"

#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/r_GunGameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "progression/GameResources.h"
#include "weapons/WeaponScript.h"

namespace brix {

namespace {
constexpr int kLastKeyedSlot = 8;   // slots 1..8 answer the keys 2..9
constexpr int kLastScrollSlot = 23; // "[WEP24]", on key 0
constexpr int kManualSlots = 24;    // "[WEP25]" is reached only by automatic switches
constexpr const char* kSelect = "selectWeapon";
constexpr const char* kDeselect = "deselectWeapon";
constexpr float kNoticeStep = 0.1f; // per GUI pass

// Relies on the digit keys having consecutive values starting at Alpha0.
Key digitKey(int digit) {
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + digit);
}

// The key that selects a slot, or Key::None for slots reached only by scrolling.
Key slotKey(int slot) {
    // Slots count from 0 and keys from 1, so slot 0 answers key 1 and slot 8 answers key 9.
    if (slot <= kLastKeyedSlot) return digitKey(slot + 1);
    if (slot == kLastScrollSlot) return Key::Alpha0;
    return Key::None;
}
} // namespace

// The message entry lets the gun game reach ChangeWepGunGame by name. Members not listed as fields
// are run-time state.
void WeaponManager::describe(ComponentType<WeaponManager>& t) {
    t.field("SwitchTime", &WeaponManager::SwitchTime)
        .field("index", &WeaponManager::index)
        .field("takeInAudio", &WeaponManager::takeInAudio)
        .field("allWeapons", &WeaponManager::allWeapons)
        .message(r_GunGameController::kSwitchMessage, &WeaponManager::ChangeWepGunGame);
}

// ---------------------------------------------------------------- set-up

void WeaponManager::awake() {
    audio_ = getComponent<AudioSource>();
    // Every weapon wakes once (it finds its player and parts) before all are put away.
    std::vector<GameObject*> children;
    // The children are copied out first, because setActive runs weapon code and the loops should
    // not walk the live child list meanwhile.
    for (const auto& c : gameObject().children())
        children.push_back(c.get());
    for (GameObject* c : children)
        c->setActive(true);
    availableWeapons.clear();
    for (WeaponScript* w : gameObject().getComponentsInChildren<WeaponScript>(true))
        availableWeapons.emplace_back(w);
    for (GameObject* c : children)
        c->setActive(false);
    // Covers listed weapons that are not direct children of the holder, which the loop above would
    // leave showing.
    for (const ComponentRef<WeaponScript>& w : allWeapons)
        if (w) w->gameObject().setActive(false);

    if (index >= 0 && static_cast<size_t>(index) < allWeapons.size() && allWeapons[index])
        TakeFirstWeapon(allWeapons[index]->gameObject());
    else
        log().error("weapon holder '" + gameObject().name() + "' has no weapon in slot " +
                    std::to_string(index));

    if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine())) rmm->playerWeaponManager = this;
}

// awake has already taken up the weapon at index; in a gun game the current rung's weapon then
// replaces it.
void WeaponManager::start() {
    if (gunGame()) equipGunGameRung();
}

Component* WeaponManager::selectedWeapon() const {
    return SelectedWeapon.get();
}

// Takes up a weapon without the SwitchTime delay, as there is no earlier one to put away. Setting
// canSwitch opens manual switching, which is closed until then.
void WeaponManager::TakeFirstWeapon(GameObject& weapon) {
    playTakeIn();
    weapon.setActive(true);
    weapon.sendMessage(kSelect);
    canSwitch = true;
}

// The old weapon stays visible for SwitchTime after its deselect message, which leaves time for
// its take-out animation. Both references are passed by value, so the routine owns them across the
// wait, and they are tested again afterwards because a weapon may be gone by then.
Routine WeaponManager::SwitchWeapons(ComponentRef<WeaponScript> current, ComponentRef<WeaponScript> next) {
    canSwitch = false;
    if (current && current->gameObject().activeSelf()) current->gameObject().sendMessage(kDeselect);
    co_await wait(SwitchTime);
    playTakeIn();
    // Hiding comes before showing. An automatic switch may name the weapon already in hand, and in
    // the opposite order it would end up hidden.
    if (current) current->gameObject().setActive(false);
    if (next) {
        next->gameObject().setActive(true);
        next->gameObject().sendMessage(kSelect);
    }
    canSwitch = true;
}

void WeaponManager::playTakeIn() {
    if (!audio_ || !takeInAudio) return;
    audio_->clip = takeInAudio;
    audio_->play();
}

// ---------------------------------------------------------------- the frame

void WeaponManager::update() {
    if (input().getKeyDown(Key::O))
        if (GameResources* g = GameResources::instance(engine())) g->setAutofire(!g->autofire());
    if (time().timeScale < 0.01f) return;

    if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
        rmm && rmm->ChangeWeaponAutomatically)
        ChangeWep();
    // Follows the automatic switch, so that one is visible to readers in the same frame; a manual
    // switch below changes index later and shows up here a frame afterwards.
    if (index >= 0 && static_cast<size_t>(index) < allWeapons.size()) SelectedWeapon = allWeapons[index];

    if (allWeapons.size() <= 1 || gunGame()) return;
    directSelection();
    // Cleared between the two steps: directSelection has had its one chance at the old request,
    // and the searches below may leave a new one.
    changewep = -1;
    const Input& in = input();
    float wheel = in.getAxis("Mouse ScrollWheel");
    if (wheel > 0.0f || in.getKey(Key::M)) scrollSearch(true);
    if (wheel < 0.0f || in.getKey(Key::N)) scrollSearch(false);
}

void WeaponManager::directSelection() {
    const Input& in = input();
    for (int slot = 0; slot < kManualSlots && canSwitch; ++slot) {
        if (slot == index) continue;
        Key key = slotKey(slot);
        // A slot goes on if the scroll search asked for it or its own key went down. Slots 9 to 22
        // have no key and depend on the search.
        if (changewep != slot && (key == Key::None || !in.getKeyDown(key))) continue;
        if (keyAccepts(slot))
            switchTo(slot);
        else
            refuse();
    }
}

void WeaponManager::scrollSearch(bool forward) {
    // The last slot is never left by scrolling.
    if (index >= kManualSlots) return;
    // index2 trails the search as the last slot examined. From slot 3, with 4 and 5 not selectable
    // and 6 selectable, it reaches 5 and changewep becomes 6.
    index2 = index;
    if (forward) {
        for (int s = index2; s < kLastScrollSlot; ++s) {
            if (selectable(s + 1)) {
                changewep = s + 1;
                return;
            }
            index2 = s + 1;
        }
        // Reached when no later slot was selectable. Wrapping round to slot 0 also requires the
        // room to allow slot 23.
        if (index2 == kLastScrollSlot && roomAllows(kLastScrollSlot)) changewep = 0;
    } else {
        for (int s = index2; s >= 1; --s) {
            if (selectable(s - 1)) {
                changewep = s - 1;
                return;
            }
            index2 = s - 1;
        }
        // The backward wrap asks only the room about slot 23, the same rule keyAccepts applies to
        // that slot.
        if (index2 == 0 && roomAllows(kLastScrollSlot)) changewep = kLastScrollSlot;
    }
}

bool WeaponManager::switchTo(int slot) {
    // A holder put away with its dying body switches nothing: the next body takes up its weapon.
    if (!isActiveAndEnabled()) return false;
    if (slot < 0 || static_cast<size_t>(slot) >= allWeapons.size() || !allWeapons[slot]) {
        log().error("weapon holder '" + gameObject().name() + "' has no weapon in slot " +
                    std::to_string(slot));
        return false;
    }
    ComponentRef<WeaponScript> current;
    // The outgoing weapon must be read before index moves to the new slot below.
    if (index >= 0 && static_cast<size_t>(index) < allWeapons.size()) current = allWeapons[index];
    startRoutine(SwitchWeapons(current, allWeapons[slot]));
    index = slot;
    return true;
}

// ---------------------------------------------------------------- automatic switches

std::vector<std::string> WeaponManager::SplitFirstWeapon(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The test includes start == size, which a trailing comma produces. "A,,B," gives A and B: the
    // empty pieces in the middle and at the end are dropped.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view piece =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (!piece.empty()) out.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

void WeaponManager::ChangeWep() {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    std::vector<std::string> entries = SplitFirstWeapon(allowedWeapons());
    if (!entries.empty()) {
        const std::string& entry = entries.front();
        // Drops a pending scroll request, so it cannot switch away from the room's weapon later in
        // this frame.
        changewep = -1;
        index2 = index;
        log().info("ROUND WEP (" + entry + ")");
        // The list comes from the master client: an entry that names no weapon switches nothing.
        int slot = lobby::weaponSlot(entry);
        if (slot < 0)
            log().error("ROUND WEP (" + entry + ") is not a weapon code; no switch");
        else
            switchTo(slot);
    }
    // Cleared even when the list was empty or the entry unusable; otherwise update would try again
    // every frame.
    if (rmm) rmm->ChangeWeaponAutomatically = false;
}

// Also clears the match manager's request, so the room's list does not replace the gun game's
// weapon on a following frame. The controller is told the change is over even when the code names
// no weapon.
void WeaponManager::ChangeWepGunGame(const std::string& code) {
    changewep = -1;
    index2 = index;
    int slot = lobby::weaponSlot(code);
    if (slot < 0)
        log().error("gun game weapon (" + code + ") is not a weapon code; no switch");
    else
        switchTo(slot);
    if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine()))
        rmm->ChangeWeaponAutomatically = false;
    gunGameSwitched();
}

void WeaponManager::equipGunGameRung() {
    if (r_GunGameController* gg = r_GunGameController::instance(engine()))
        ChangeWepGunGame(gg->GetCurrentGunFromArray());
}

void WeaponManager::gunGameSwitched() {
    if (r_GunGameController* gg = r_GunGameController::instance(engine())) gg->m_Changing = false;
}

// ---------------------------------------------------------------- rules

const std::string& WeaponManager::allowedWeapons() const {
    return RoomMultiplayerMenu::shared(engine()).AllowedWeapons;
}

bool WeaponManager::roomAllows(int slot) const {
    // Codes count from 1, so slot 0 is looked up as number 1.
    return lobby::weaponListContains(allowedWeapons(), slot + 1);
}

bool WeaponManager::chosen(int slot) const {
    const Shared* s = engine().findLocal<Shared>();
    // Calling an empty std::function throws, so the function is tested as well as its holder.
    if (!s || !s->containsGun) return true;
    return s->containsGun(lobby::weaponCode(slot + 1));
}

bool WeaponManager::selectable(int slot) const {
    return roomAllows(slot) && chosen(slot);
}

Key WeaponManager::keyOf(int slot) {
    return slotKey(slot);
}

bool WeaponManager::keyAccepts(int slot) const {
    // Key 1 always takes the default weapon; keys 2..9 ask the room and the player's choice;
    // the slots reached by scrolling and key 0 ask the room only.
    return slot == 0 || (slot <= kLastKeyedSlot ? selectable(slot) : roomAllows(slot));
}

// Without a match manager this is false, which leaves manual switching available.
bool WeaponManager::gunGame() const {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    return rmm && rmm->gameMode == lobby::GameModes::GunGame;
}

bool WeaponManager::autoFire() const {
    GameResources* g = GameResources::instance(engine());
    return g && g->autofire();
}

// ---------------------------------------------------------------- refusal notice

void WeaponManager::onGUI() {
    // Steps of 0.1 from 40 drift in float: half a step absorbs it, so the notice lasts exactly
    // 400 passes.
    if (shownowepinroom < kNoticeStep / 2.0f) return;
    // Each refusal sets the counter back to 40, so repeated refusals extend one notice instead of
    // stacking.
    shownowepinroom -= kNoticeStep;
    Gui& gui = Gui::of(engine());
    Color before = gui.color();
    gui.setColor(Color::yellow());
    gui.skin().box.fontSize = 38;
    gui.box(Rect{0.0f, 150.0f, static_cast<float>(Screen::of(engine()).width()), 50.0f}, kRefusal);
    // The font size belongs to the shared skin and would otherwise stay at 38 for other boxes.
    gui.skin().box.fontSize = 12;
    gui.setColor(before);
}

} // namespace brix
