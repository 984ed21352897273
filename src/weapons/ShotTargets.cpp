#include "weapons/ShotTargets.h"

#include "lobby/room_properties.h"
#include "match/RoomTables.h"
#include "platform/core/GameObject.h"
#include "platform/net/NetworkView.h"

namespace brix::weapons {

namespace {
constexpr const char* kPlayerController = "PlayerNetworkController";
constexpr const char* kHitBox = "HitBox";
constexpr const char* kBotBulletDamage = "ICEDoDamage";
} // namespace

bool hasPlayerController(const GameObject& o) {
    return o.getComponent(kPlayerController) != nullptr;
}

bool isPlayer(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (hasPlayerController(*p)) return true;
    return false;
}

bool hasHitBox(const GameObject& o) {
    return o.getComponent(kHitBox) != nullptr;
}

void botBulletHitsPlayer(GameObject& root, float damage) {
    root.sendMessage(kBotBulletDamage, Value(damage));
}

// Player seam: PlayerDamage.currentHp of the copy, unless it has died or is spawn-protected.
std::optional<float> playerHealthForBotHit(const GameObject& /*root*/) {
    return std::nullopt;
}

std::optional<std::string> playerTeam(const GameObject& root) {
    const NetworkView* view = root.getComponent<NetworkView>();
    net::RoomClient* c = match::roomClient(root.engine());
    if (!view || view->ownerActor <= 0 || !c) return std::nullopt;
    const PlayerRef owner{view->ownerActor};
    const net::PropertyTable* props =
        owner == c->localPlayer() ? &match::localProperties(*c) : match::memberProperties(*c, owner);
    if (!props) return std::nullopt;
    return match::stringProperty(*props, lobby::PlayerProps::TeamName);
}

// Bot seam: MultiplayerAi.health and whether its objectToAttack is set.
std::optional<BotState> networkedBot(const GameObject& /*root*/) {
    return std::nullopt;
}

// Bot seam: MultiplayerAi.objectToAttack = shooter; its state = Attack.
void provokeBot(GameObject& /*root*/, GameObject* /*shooter*/) {}

// Bot seam: MultiplayerAi.DamageAI(damage, local player).
void damageBot(GameObject& /*root*/, float /*damage*/) {}

// Bot seam: AI.ApplyDamage(damage).
bool damageSinglePlayerBot(GameObject& /*root*/, int /*damage*/) {
    return false;
}

} // namespace brix::weapons
