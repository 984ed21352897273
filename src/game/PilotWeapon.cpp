/*
 * Decides which weapon keys a pilot presses in a frame, from the state of the weapon its body
 * holds. takeBody ties it to a body and resets the timers; after that decide runs once a frame and
 * weighs, in this order, replacing an empty weapon, reloading, changing for variety and firing.
 * The first of these that presses a key ends the frame's decision, so a reload or a change never
 * shares a frame with the trigger. Differences between the gun types are hidden behind small
 * helpers such as roundsOf and paceOf.
 */
#include "game/PilotWeapon.h"

#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "weapons/WeaponManager.h"
#include "weapons/WeaponScript.h"

#include <algorithm>
#include <limits>

namespace brix {

namespace {
// Share of the changes for their own sake made with the wheel rather than a number key.
constexpr float kWheelShare = 0.3f;
// The knife's strike reaches 2 m; a little less makes sure of it.
constexpr float kMeleeReach = 1.8f;
} // namespace

// Needed again for each new body, since holder_ points into the old one. Ten seconds on both
// counters puts them well past the half-second reload gate, so a fresh body need not wait to
// reload.
void PilotWeapon::takeBody(GameObject& body) {
    holder_ = body.getComponentInChildren<WeaponManager>();
    down_ = false;
    sinceTap_ = sinceReload_ = 10.0f;
    idleFor_ = settleFor_ = 0.0f;
    varietyIn_ = engine_.random().range(kVarietyEvery[0], kVarietyEvery[1]);
}

// Null without a manager, with an index outside the weapon list or with an empty slot; decide then
// presses nothing.
WeaponScript* PilotWeapon::held() const {
    const WeaponManager* h = holder_.get();
    if (!h || h->index < 0 || size_t(h->index) >= h->allWeapons.size()) return nullptr;
    return h->allWeapons[size_t(h->index)].get();
}

PilotWeapon::Rounds PilotWeapon::roundsOf(const WeaponScript& w) {
    switch (w.GunType) {
    case gunType::MACHINE_GUN:
        return {w.machineGun.bulletsLeft, w.machineGun.bulletsPerClip, w.machineGun.clips, true};
    case gunType::SHOTGUN:
        return {w.ShotGun.bulletsLeft, w.ShotGun.bulletsPerClip, w.ShotGun.clips, true};
    case gunType::GRENADE_LAUNCHER:
        // The launcher loads itself after each launch: its count is all there is.
        return {w.grenadeLauncher.ammoCount, w.grenadeLauncher.ammoCount, 0, false};
    case gunType::KNIFE:
        break;
    }
    // A knife reports a full magazine that no count runs down, so it is neither reloaded nor
    // replaced as empty. Half of the int maximum leaves room to add to the number without
    // overflow.
    constexpr int kEndless = std::numeric_limits<int>::max() / 2;
    return {kEndless, kEndless, 0, false};
}

bool PilotWeapon::hasRounds(const WeaponScript& w) {
    const Rounds r = roundsOf(w);
    return r.magazine > 0 || r.reserve > 0;
}

bool PilotWeapon::melee(const WeaponScript& w) {
    return w.GunType == gunType::KNIFE;
}

bool PilotWeapon::automatic(const WeaponScript& w) {
    return !w.singleFire && (w.GunType == gunType::MACHINE_GUN || w.GunType == gunType::SHOTGUN);
}

float PilotWeapon::paceOf(const WeaponScript& w) {
    float rate = 0.0f;
    switch (w.GunType) {
    case gunType::MACHINE_GUN:
        rate = w.machineGun.fireRate;
        break;
    case gunType::SHOTGUN:
        rate = w.ShotGun.fireRate;
        break;
    case gunType::GRENADE_LAUNCHER:
        rate = w.grenadeLauncher.reloadTime;
        break;
    case gunType::KNIFE:
        rate = w.knife.fireRate;
        break;
    }
    // A single-shot weapon is tapped no faster than kTapPace, however small its own rate, and no
    // faster than that rate when it is the longer one.
    return std::max(kTapPace, rate);
}

float PilotWeapon::reach() const {
    const WeaponScript* w = held();
    return w && melee(*w) ? kMeleeReach : std::numeric_limits<float>::infinity();
}

bool PilotWeapon::gunGame() const {
    const RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine_);
    return rmm && rmm->gameMode == lobby::GameModes::GunGame;
}

// Prefers a gun with rounds and falls back to a knife; -1 means there is nothing to change to. The
// held slot is left out, as are slots without a key or whose key is not accepted now.
int PilotWeapon::pickSlot(Random& random) const {
    const WeaponManager* h = holder_.get();
    if (!h) return -1;
    int guns[WeaponManager::kSlots], knives[WeaponManager::kSlots];
    int nGuns = 0, nKnives = 0;
    // The cap keeps the two fixed arrays from overflowing should the list hold more than kSlots
    // weapons.
    const int slots = std::min(int(h->allWeapons.size()), WeaponManager::kSlots);
    for (int slot = 0; slot < slots; ++slot) {
        if (slot == h->index || WeaponManager::keyOf(slot) == Key::None || !h->keyAccepts(slot)) continue;
        const WeaponScript* w = h->allWeapons[size_t(slot)].get();
        if (!w || !hasRounds(*w)) continue;
        (melee(*w) ? knives[nKnives++] : guns[nGuns++]) = slot;
    }
    if (nGuns > 0) return guns[random.range(0, nGuns)];
    if (nKnives > 0) return knives[random.range(0, nKnives)];
    return -1;
}

PilotWeapon::Keys PilotWeapon::decide(float dt, bool onTarget, bool engaged, Random& random) {
    Keys k;
    sinceTap_ += dt;
    sinceReload_ += dt;
    settleFor_ -= dt;
    // Idle time starts over with each engaged frame, while the countdown to a change for variety
    // is only paused by a fight and goes on afterwards.
    idleFor_ = engaged ? 0.0f : idleFor_ + dt;
    if (!engaged) varietyIn_ -= dt;
    const WeaponManager* h = holder_.get();
    WeaponScript* w = held();
    // While a change of weapon is under way the hands are busy.
    if (!h || !w || !h->canSwitch || settleFor_ > 0.0f) {
        // The trigger counts as released, so a single-shot weapon can fire again right after the
        // change once its pace allows.
        down_ = false;
        return k;
    }
    const Rounds r = roundsOf(*w);
    const bool ladder = gunGame();
    // Returns false only when a key was wanted and no slot qualifies. The caller then carries on
    // with its other choices, and the settle time is not started.
    auto change = [&](bool byWheel) {
        if (byWheel) {
            k.wheel = random.value() < 0.5f ? 1.0f : -1.0f;
        } else {
            const int slot = pickSlot(random);
            if (slot < 0) return false;
            k.press = WeaponManager::keyOf(slot);
        }
        // A little more than the switch time, which bridges the frames before canSwitch shows that
        // the change has begun.
        settleFor_ = h->SwitchTime + 0.1f;
        down_ = false;
        return true;
    };

    // Empty with nothing left to load: another weapon, at once.
    if (!ladder && !w->isReload && r.magazine <= 0 && r.reserve <= 0 && change(false)) return k;
    // Reload: an empty magazine, or a part-used one in a quiet moment.
    if (r.reloadKey && !w->isReload && r.reserve > 0 && sinceReload_ > 0.5f &&
        (r.magazine <= 0 || (idleFor_ > kIdleReload && r.magazine < r.capacity))) {
        k.press = Key::R;
        // Holds back a second press for half a second, even if isReload is not yet set in the next
        // frames.
        sinceReload_ = 0.0f;
        down_ = false;
        return k;
    }
    // Now and then another weapon, while no enemy is about.
    if (!ladder && !engaged && varietyIn_ <= 0.0f && !w->isReload) {
        // Drawn anew before the attempt, so a body with nothing to change to waits a full period
        // instead of trying every frame.
        varietyIn_ = random.range(kVarietyEvery[0], kVarietyEvery[1]);
        if (change(random.value() < kWheelShare)) return k;
    }
    if (onTarget && !w->isReload && w->canFire && r.magazine > 0) {
        if (automatic(*w)) {
            // Held for as long as the aim is on target; the weapon's own rate spaces the shots.
            k.fire = true;
        } else if (!down_ && sinceTap_ >= paceOf(*w)) {
            k.fire = true; // pressed for this frame, let go in the next
            sinceTap_ = 0.0f;
        }
    }
    // Remembering the trigger is what makes taps separate: a single-shot weapon fires in one
    // frame, finds down_ set in the next and lets go, and may press again from the third frame on
    // once paceOf has passed.
    down_ = k.fire;
    return k;
}

} // namespace brix
