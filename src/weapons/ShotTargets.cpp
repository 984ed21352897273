/*
 * Answers a shot's questions about a struck object and passes its damage on, by looking up
 * components on that object at each call and keeping nothing. Queries return an empty optional
 * when the component is absent or the target does not count, so callers must test before reading.
 * Apart from isPlayer, which climbs the parents, the functions look only at the object given, so
 * they need the body's root, not a struck limb.
 */
#include "weapons/ShotTargets.h"

#include "bots/AI.h"
#include "bots/MultiplayerAi.h"
#include "lobby/room_properties.h"
#include "match/RoomTables.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/net/NetworkView.h"
#include "player/HitBox.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"
#include "weapons/ShotTally.h"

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
    // Protection is tested only if a controller is present; a body without one can still be hurt.
    if (const PlayerNetworkController* pnc = root.getComponent<PlayerNetworkController>();
        pnc && pnc->IsSpawnProtected)
        return std::nullopt;
    return pd->currentHp;
}

std::optional<std::string> playerTeam(const GameObject& root) {
    const NetworkView* view = root.getComponent<NetworkView>();
    net::RoomClient* c = match::roomClient(root.engine());
    // An ownerActor of 0 or below means no player owns the object, so there is no team to look up.
    if (!view || view->ownerActor <= 0 || !c) return std::nullopt;
    const PlayerRef owner{view->ownerActor};
    // The local player's properties are kept apart from those of the other members, hence the two
    // look-ups; only the second can find nothing.
    const net::PropertyTable* props =
        owner == c->localPlayer() ? &match::localProperties(*c) : match::memberProperties(*c, owner);
    if (!props) return std::nullopt;
    std::optional<std::string_view> team = match::stringProperty(*props, lobby::PlayerProps::TeamName);
    if (!team) return std::nullopt;
    // Copied because a string_view does not own its text and the caller may keep the result longer
    // than the table keeps the value.
    return std::string(*team);
}

std::optional<BotState> networkedBot(const GameObject& root) {
    const MultiplayerAi* ai = root.getComponent<MultiplayerAi>();
    if (!ai || !ai->accepted()) return std::nullopt;
    // This client's shots judge the bot by the health they leave it.
    return BotState{ai->healthAfterOwnShots(), static_cast<bool>(ai->objectToAttack)};
}

void provokeBot(GameObject& root, GameObject* shooter) {
    MultiplayerAi* ai = root.getComponent<MultiplayerAi>();
    if (!ai) return;
    // Replaces whatever target the bot had; a caller that wants to provoke only idle bots checks
    // BotState::hasTarget first.
    ai->objectToAttack = shooter;
    ai->state = MultiplayerAi::AiStates::Attack;
}

void damageBot(GameObject& root, float damage) {
    net::RoomClient* c = match::roomClient(root.engine());
    MultiplayerAi* ai = root.getComponent<MultiplayerAi>();
    if (!ai || !c) return;
    ai->DamageAI(damage, c->localPlayer());
    // The damage call is made whether or not the bot is accepted, but only an accepted one enters
    // the tally, where several pellets in one frame count as one hit.
    if (ai->accepted()) ShotTally::of(root.engine()).hit(root, root.engine().time().frameCount);
}

void countBotsKill(GameObject& root) {
    if (MultiplayerAi* ai = root.getComponent<MultiplayerAi>()) ++ai->kills;
}

bool damageSinglePlayerBot(GameObject& root, int damage) {
    AI* ai = root.getComponent<AI>();
    if (!ai) return false;
    ai->ApplyDamage(damage);
    // True means that a bot was found and given the damage, not that it died.
    return true;
}

} // namespace brix::weapons
