/*
 * Turns the local player's kill count into an index into m_Guns and has the WeaponManager switch
 * to the weapon found there. ChangeGun marks an advance as pending and starts Advance, which
 * waits, reads the count afresh and calls LeapGun only below the last rung. Until m_Changing is
 * cleared, further requests are dropped.
 */
#include "match/r_GunGameController.h"

#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"
#include "util/Audio.h"
#include "weapons/WeaponManager.h"

#include <algorithm>

namespace brix {

void r_GunGameController::describe(ComponentType<r_GunGameController>& t) {
    t.field("UpgradeUp", &r_GunGameController::UpgradeUp)
        .field("m_Guns", &r_GunGameController::m_Guns)
        .field("m_Clip", &r_GunGameController::m_Clip)
        .field("m_DelaySwitching", &r_GunGameController::m_DelaySwitching);
}

r_GunGameController* r_GunGameController::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

void r_GunGameController::awake() {
    Shared& s = engine().local<Shared>();
    if (r_GunGameController* older = s.instance.get(); older && older != this) engine().destroy(older);
    s.instance = this;
}

int r_GunGameController::GetCurrentKillIndex() const {
    net::RoomClient* c = match::roomClient(engine());
    if (!c) return 0;
    return match::intProperty(match::localProperties(*c), lobby::PlayerProps::Kills).value_or(0);
}

// With five guns this is true at exactly 4 kills and IsMaxArray from 5 upwards, so Advance
// switches for counts up to 3.
bool r_GunGameController::IsLastGun() const {
    return static_cast<int>(m_Guns.size()) == GetCurrentKillIndex() + 1;
}

bool r_GunGameController::IsMaxArray() const {
    // The size is made signed before subtracting: an empty ladder gives -1, where an unsigned size
    // would wrap to a huge number.
    return GetCurrentKillIndex() > static_cast<int>(m_Guns.size()) - 1;
}

std::string r_GunGameController::GetCurrentGunFromArray() const {
    if (m_Guns.empty()) return {};
    if (IsLastGun() || IsMaxArray()) return m_Guns.back();
    // A count below zero is no count of this game: it stands on the first rung.
    return m_Guns[static_cast<size_t>(std::max(0, GetCurrentKillIndex()))];
}

void r_GunGameController::ChangeGun() {
    if (m_Changing) return;
    m_Changing = true;
    startRoutine(Advance());
}

Routine r_GunGameController::Advance() {
    co_await wait(m_DelaySwitching);
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    // A missing inventory gets one more frame to appear; LeapGun looks it up again and gives up if
    // there is still none.
    if (!rmm || !rmm->playerWeaponManager) co_await nextFrame();
    // m_Changing stays set when nothing switches: the next body's inventory clears it.
    if (IsLastGun())
        log().info("Is Last Gun");
    else if (IsMaxArray())
        log().info("Is Max Array");
    else
        LeapGun();
}

void r_GunGameController::LeapGun() {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    WeaponManager* inventory = rmm ? rmm->playerWeaponManager.get() : nullptr;
    if (!inventory) {
        log().error("[ERROR] couldnt find the player weapon manager, maybe it's been destoryed!");
        return;
    }
    int i = GetCurrentKillIndex();
    // LeapGun can be called without Advance, so it checks the range itself.
    if (i < 0 || i >= static_cast<int>(m_Guns.size())) return;
    inventory->ChangeWepGunGame(m_Guns[static_cast<size_t>(i)]);
    if (m_Clip)
        if (Audio* audio = Audio::instance(engine()))
            audio->PlaySound(m_Clip, 1.0f, rmm->Player ? rmm->Player->transform().position() : Vec3::zero());
    if (UpgradeUp) UpgradeUp->gameObject().setActive(true);
}

} // namespace brix
