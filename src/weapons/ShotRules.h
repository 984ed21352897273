// The pure rules of what a shot does, kept apart from the scene so they are tested on their own:
// which object names are a bot's head, how much a bullet deals to a bot and whether that hit is
// the lethal one, and how an explosion's damage falls off with distance. Bullet and
// ExplosionDamage call these; nothing here touches the engine.
#pragma once

#include <optional>
#include <string_view>

namespace brix::weapons {

// A bot's head: the objects named "Bone.003" or "Hat_jnt".
bool isHeadHit(std::string_view objectName);

// What one bullet does to a bot of `health`.
struct BotHit {
    float damage = 0.0f;
    bool lethal = false; // this hit takes the bot to 0 or below: the shooter is credited
    bool headShot = false;
    bool operator==(const BotHit&) const = default;
};
// A head hit that kills deals `headDamage`; a head hit that does not kill deals the body amount,
// like a body hit. A bot that is already down (health 0 or below) is left alone: nothing, so a
// second bullet or pellet in the frame of the kill credits no second kill.
std::optional<BotHit> bulletHitOnBot(float health, bool head, float bodyDamage, float headDamage);

// Whether a bot's bullet dealing `damage` to a player whose copy has `health` kills it: the copy
// dies when a bot's hit takes it from above 0 to 0 or below.
bool botBulletKills(float health, float damage);

// Damage of an explosion at `distance` from its centre to the nearest point of a collider's
// bounds: (1 - t) × damageAtCentre with t = distance / radius clamped to 0..1. Nothing beyond
// the radius, and nothing for an explosion of no radius.
float explosionDamageAt(float distance, float radius, float damageAtCentre);

} // namespace brix::weapons
