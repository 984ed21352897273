// The allowed-weapons half of the match manager: the list derivation, the list of the room at
// match start, the gun ladder's first rung and round limit, and the configured waves' lists the
// master client pushes to everybody.
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "match/r_GunGameController.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"

namespace brix {

using namespace lobby;

std::string RoomMultiplayerMenu::Replace(std::string_view from, std::string_view wepCode) {
    const std::string target = "[" + std::string(wepCode) + "],";
    std::string out;
    out.reserve(from.size());
    size_t at = 0;
    for (size_t hit; (hit = from.find(target, at)) != std::string_view::npos; at = hit + target.size())
        out.append(from.substr(at, hit - at));
    out.append(from.substr(at));
    return out;
}

std::string RoomMultiplayerMenu::CombineString(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& s : list)
        out += s;
    return out;
}

std::optional<std::string> RoomMultiplayerMenu::DeriveWeaponList(std::string_view source) {
    std::vector<std::string> list;
    for (int n = kFirstWeapon; n <= kLastWeapon; ++n) {
        std::string code = weaponCode(n);
        if (source.find(code) == std::string_view::npos) continue;
        list.push_back(Replace(source, std::string_view(code).substr(1, code.size() - 2)));
    }
    if (list.empty()) return std::nullopt;
    return CombineString(list);
}

void RoomMultiplayerMenu::SetupGunGameWeapons(const std::string& gunCode) {
    if (std::optional<std::string> list = DeriveWeaponList(gunCode)) shared(engine()).AllowedWeapons = *list;
}

// At match start, by room: online rooms without a list, and online wave-survival rooms (their
// waves bring their own lists), keep the last list; other online rooms derive it from the room's
// list; offline missions derive it when theirs names a weapon.
void RoomMultiplayerMenu::SetupAllowedWeapons() {
    net::RoomClient* c = client();
    const net::ClientRoom* room = c ? c->room() : nullptr;
    if (!room) return;
    std::optional<std::string> list = match::stringProperty(room->properties(), RoomProps::WeaponsAllowed);
    std::string& allowed = shared(engine()).AllowedWeapons;
    if (room->isOffline()) {
        log().info("IN GAME WEAPONS ALLOWED (" + list.value_or(std::string()) + ")");
        if (list && list->find("WEP") != std::string::npos)
            if (std::optional<std::string> d = DeriveWeaponList(*list)) allowed = *d;
        return;
    }
    if (!list || room->name().find(GameModes::WaveSurvival) != std::string::npos) return;
    if (std::optional<std::string> d = DeriveWeaponList(*list)) allowed = *d;
}

void RoomMultiplayerMenu::SetupGunGame() {
    r_GunGameController* ladder = r_GunGameController::instance(engine());
    if (!ladder || ladder->m_Guns.empty()) {
        log().error(
            "GunGame cannot be played on this map: it has no gun ladder (r_GunGameController.m_Guns)");
        return;
    }
    SetupGunGameWeapons(ladder->GetCurrentGunFromArray());
    const int count = static_cast<int>(ladder->m_Guns.size());
    RoundKills = count - 1;
    log().info("Round Kills For GunGame [" + std::to_string(RoundKills) + "] Guns Count [" +
               std::to_string(count) + "]");
}

void RoomMultiplayerMenu::RecheckWaveWeapons(std::string_view gunsAllowed) {
    net::RoomClient* c = client();
    NetBinding* net = NetBinding::of(engine());
    if (!c || !net || !c->isMasterClient()) return;
    net->rpc(&gameObject(), RemoteCalls::RPCClearAllowed, net::RpcTarget::AllBuffered);
    std::string list = DeriveWeaponList(gunsAllowed).value_or(std::string());
    net->rpc(&gameObject(), RemoteCalls::RPCSetAllowedWeapons, net::RpcTarget::AllBuffered, {Value(list)});
}

// The lists are the master client's to give; a call from anyone else is dropped.
bool RoomMultiplayerMenu::fromMaster(const RpcInfo& info, const char* call) {
    net::RoomClient* c = client();
    if (c && c->inRoom() && info.sender == c->masterClient()) return true;
    log().error(std::string(call) + " from a client that is not the master client (actor " +
                std::to_string(info.sender.actor) + "): dropped");
    return false;
}

void RoomMultiplayerMenu::RPCClearAllowed(const RpcInfo& info) {
    if (!fromMaster(info, RemoteCalls::RPCClearAllowed)) return;
    shared(engine()).AllowedWeapons.clear();
}

void RoomMultiplayerMenu::RPCSetAllowedWeapons(const std::string& allowed, const RpcInfo& info) {
    if (!fromMaster(info, RemoteCalls::RPCSetAllowedWeapons)) return;
    shared(engine()).AllowedWeapons = allowed;
    ChangeWeaponAutomatically = true;
}

} // namespace brix
