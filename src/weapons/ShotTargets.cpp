#include "weapons/ShotTargets.h"

#include "lobby/room_properties.h"
#include "match/RoomTables.h"
#include "platform/core/GameObject.h"
#include "platform/net/NetworkView.h"
#include "player/HitBox.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"

namespace brix::weapons {

bool hasPlayerController(const GameObject& o) {
    return o.getComponent<PlayerNetworkController>() != nullptr;
}

bool isPlayer(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (hasPlayerController(*p)) return true;
    return false;
}

bool hasHitBox(const GameObject& o) {
    return o.getComponent<HitBox>() != nullptr;
}

void botBulletHitsPlayer(GameObject& root, float damage) {
    if (PlayerDamage* pd = root.getComponent<PlayerDamage>()) pd->ICEDoDamage(damage);
}

std::optional<float> playerHealthForBotHit(const GameObject& root) {
    const PlayerDamage* pd = root.getComponent<PlayerDamage>();
    if (!pd || pd->weKilled) return std::nullopt;
    if (const PlayerNetworkController* pnc = root.getComponent<PlayerNetworkController>();
        pnc && pnc->IsSpawnProtected)
        return std::nullopt;
    return pd->currentHp;
}

std::optional<std::string> playerTeam(const GameObject& root) {
    const NetworkView* view = root.getComponent<NetworkView>();
    net::RoomClient* c = match::roomClient(root.engine());
    if (!view || view->ownerActor <= 0 || !c) return std::nullopt;
    const PlayerRef owner{view->ownerActor};
    const net::PropertyTable* props =
        owner == c->localPlayer() ? &match::localProperties(*c) : match::memberProperties(*c, owner);
    if (!props) return std::nullopt;
    std::optional<std::string_view> team = match::stringProperty(*props, lobby::PlayerProps::TeamName);
    if (!team) return std::nullopt;
    return std::string(*team);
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
