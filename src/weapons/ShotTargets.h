// The players and bots a shot reaches, as bullets and explosions see them. A player's body
// carries its replication controller (PlayerNetworkController), its health (PlayerDamage) and,
// on the copies other clients see, hit boxes (HitBox); a networked bot carries MultiplayerAi, a
// single-player bot AI. Bullet and ExplosionDamage ask only these functions, and only when
// something was hit, never per frame.
//
// What a shot does to a bot goes through the bot functions below.
#pragma once

#include <optional>
#include <string>

namespace brix {
class GameObject;
}

namespace brix::weapons {

// ---- players ----

// Whether the object or one of its ancestors carries a PlayerNetworkController (a player's body).
bool isPlayer(const GameObject& o);
// Whether the object itself carries a PlayerNetworkController.
bool hasPlayerController(const GameObject& o);
// Whether the object itself carries a HitBox.
bool hasHitBox(const GameObject& o);

// The health (PlayerDamage.currentHp) of this client's copy of the body `root` when a bot's hit
// would still count on it: nothing when the copy has died (weKilled) or is spawn-protected.
std::optional<float> playerHealthForBotHit(const GameObject& root);
// A bot's bullet struck the body's "Capsule": PlayerDamage.ICEDoDamage(damage) on the body,
// which tells every client through "AiDoDamage".
void botBulletHitsPlayer(GameObject& root, float damage);
// The team of the body `root`: the "TeamName" of the player who owns it, the value its
// controller's `playerTeam` mirrors; nothing for an object no room member owns.
std::optional<std::string> playerTeam(const GameObject& root);

// ---- bots ----

// What a shot reads of a networked bot (MultiplayerAi on the struck root).
struct BotState {
    float health = 0.0f;
    bool hasTarget = false; // its objectToAttack is set
};
// The MultiplayerAi of `root`, read as above (its health as this client's own shots leave it);
// nothing when `root` is no networked bot.
std::optional<BotState> networkedBot(const GameObject& root);
// An idle bot turns on whoever shot at it: objectToAttack = shooter, state = Attack.
void provokeBot(GameObject& root, GameObject* shooter);
// MultiplayerAi.DamageAI(damage, local player), which tells every client (buffered) and counts
// at once against the health this client's later shots see.
void damageBot(GameObject& root, float damage);
// One more player killed by the networked bot `root` (MultiplayerAi.kills), when it is one.
void countBotsKill(GameObject& root);
// AI.ApplyDamage(damage) on a single-player bot; false when `root` is none.
bool damageSinglePlayerBot(GameObject& root, int damage);

} // namespace brix::weapons
