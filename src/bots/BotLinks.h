// What a bot asks of the other subsystems' components, in one place: of a player character,
// whether an object is one (its root carries the health component), the health this client
// sees and the melee strike; of its own gun, the muzzle and one shot. Also the room questions
// every bot asks each frame.
#pragma once

#include "platform/core/Handles.h"
#include "platform/core/Value.h"

#include <optional>

namespace brix {

class Engine;
class GameObject;
class NetworkView;
class Transform;
namespace net {
class RoomClient;
}

namespace bots {

// The root of `o` carries a player's health component.
bool isPlayerCharacter(const GameObject& o);
// The health this client sees of the player whose root is `root`; nothing when it is none.
std::optional<float> playerHealth(GameObject& root);
// A bot's melee strike on the player: sent on to every client by the player's health.
void strikePlayer(GameObject& root, float damage);
// The player whose root is `root` is down on this client (its death has been played here).
bool playerDown(GameObject& root);

// The gun a bot carries: the weapon-sync component among the children of the bot's root.
struct BotGun {
    ComponentRefBase sync; // the WeaponSync
    Transform* firePoint() const;
    explicit operator bool() const { return sync.getBase() != nullptr; }
};
// The gun of `bot`, looked up among its children the first time and kept in `cache` after.
BotGun gunOf(GameObject& bot, ComponentRefBase& cache);
// One shot of the gun on this client; `firedByAi` marks bullets that strike players' capsules.
void fire(const BotGun& gun, bool firedByAi);

// The skin a bot wears (the index of its random appearance; 0 without one), and the same skin
// given to its corpse for every client.
int skinOf(GameObject& bot);
void dressCorpse(GameObject& corpse, int skin);
// The gun-game step of the local player after a bot kill.
void advanceGunGame(Engine& e);

// The room service of this client program, when it is in a room (offline rooms included).
net::RoomClient* inRoom(Engine& e);
// Members of the room that are active (the room's player list).
int roomPlayerCount(const net::RoomClient& c);
// The call came from the client that controls the object of `view`.
bool sentByController(const net::RoomClient& c, const NetworkView& view, const RpcInfo& info);
// This client is the master client of the room it is in.
bool isMasterHere(Engine& e);
// The call came from the master client; anything else is logged as an error naming `call`.
bool sentByMaster(Engine& e, const RpcInfo& info, const char* call);

} // namespace bots
} // namespace brix
