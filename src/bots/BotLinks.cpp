/*
 * Gives the bots plain functions over player health, the gun, a corpse's skin and the room, so
 * that their callers handle no health or weapon component themselves. The player test climbs from
 * the object it is given to its root, while the other player functions look only on the object
 * passed and so need the root itself. The room questions start from inRoom or a client it
 * returned, and a missing room answers them with null, zero or false.
 */
#include "bots/BotLinks.h"

#include "lobby/room_properties.h"
#include "match/RoomTables.h"
#include "match/r_GunGameController.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"
#include "player/PlayerDamage.h"
#include "weapons/WeaponSync.h"

namespace brix::bots {

// ---------------------------------------------------------------- players

namespace {
PlayerDamage* healthOf(const GameObject& o) {
    const Transform* root = const_cast<GameObject&>(o).transform().root();
    return root ? root->gameObject().getComponent<PlayerDamage>() : nullptr;
}
} // namespace

bool isPlayerCharacter(const GameObject& o) {
    return healthOf(o) != nullptr;
}

// An empty result means there is no player here, which keeps that case apart from a player at 0
// health.
std::optional<float> playerHealth(GameObject& root) {
    PlayerDamage* pd = root.getComponent<PlayerDamage>();
    return pd ? std::optional<float>(pd->currentHp) : std::nullopt;
}

void strikePlayer(GameObject& root, float damage) {
    if (PlayerDamage* pd = root.getComponent<PlayerDamage>()) pd->ICEDoDamage(damage);
}

bool playerDown(GameObject& root) {
    const PlayerDamage* pd = root.getComponent<PlayerDamage>();
    return pd && pd->weKilled;
}

// ---------------------------------------------------------------- the bot's gun

Transform* BotGun::firePoint() const {
    // The cast is unchecked: it holds because gunOf puts nothing but a WeaponSync in the
    // reference.
    auto* ws = static_cast<WeaponSync*>(sync.getBase());
    return ws && ws->firePoint ? &ws->firePoint->transform() : nullptr;
}

// The cache is filled only when a gun is found, so a bot without one is searched again on each
// call.
BotGun gunOf(GameObject& bot, ComponentRefBase& cache) {
    if (!cache.getBase())
        if (WeaponSync* ws = bot.getComponentInChildren<WeaponSync>(true)) cache = ComponentRefBase(ws);
    return BotGun{cache};
}

void fire(const BotGun& gun, bool firedByAi) {
    if (auto* ws = static_cast<WeaponSync*>(gun.sync.getBase())) ws->Fire(firedByAi);
}

// ---------------------------------------------------------------- skins and the gun game

int skinOf(GameObject& /*bot*/) {
    // The bot's random appearance will be read here; a bot without one wears skin 0.
    return 0;
}

// The receiver is found by asking each live component whether it has the texture call, so no
// corpse component type is named here. The first match ends the search, which keeps the call to
// one per corpse.
void dressCorpse(GameObject& corpse, int skin) {
    NetBinding* net = NetBinding::of(corpse.engine());
    if (!net) return;
    for (const auto& c : corpse.components())
        if (!c->isDestroyed() && c->type().rpc(lobby::RemoteCalls::applyNewTexture)) {
            net->rpc(&corpse, lobby::RemoteCalls::applyNewTexture, net::RpcTarget::AllBuffered,
                     {Value(int32_t(skin))});
            return;
        }
}

void advanceGunGame(Engine& e) {
    if (r_GunGameController* ladder = r_GunGameController::instance(e)) ladder->ChangeGun();
}

// ---------------------------------------------------------------- the room

net::RoomClient* inRoom(Engine& e) {
    net::RoomClient* c = match::roomClient(e);
    return c && c->inRoom() ? c : nullptr;
}

// Four members of whom one is inactive count as 3. A count of 0 makes a bot's update stop early.
int roomPlayerCount(const net::RoomClient& c) {
    const net::ClientRoom* room = c.room();
    if (!room) return 0;
    int n = 0;
    for (const net::RoomMember& m : room->members())
        n += m.inactive ? 0 : 1;
    return n;
}

// A view the room does not list gives false, so a call about an unknown object is refused.
bool sentByController(const net::RoomClient& c, const NetworkView& view, const RpcInfo& info) {
    const net::ClientRoom* room = c.room();
    const net::NetObject* o = room ? room->objectByView(view.viewId) : nullptr;
    return o && room->controllerOf(*o) == info.sender;
}

bool isMasterHere(Engine& e) {
    net::RoomClient* c = inRoom(e);
    return c && c->isMasterClient();
}

// Outside a room there is no master to compare with, so the call is refused and logged as well.
bool sentByMaster(Engine& e, const RpcInfo& info, const char* call) {
    net::RoomClient* c = inRoom(e);
    if (c && info.sender == c->masterClient()) return true;
    e.log().error(std::string("\"") + call + "\" from player " + std::to_string(info.sender.actor) +
                  ", who is not the master client: ignored");
    return false;
}

} // namespace brix::bots
