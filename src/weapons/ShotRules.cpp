/*
 * Plain arithmetic on the values passed in, with no state kept between calls.
 */
#include "weapons/ShotRules.h"

#include "platform/math/Mathf.h"

#include <cmath>

namespace brix::weapons {

bool isHeadHit(std::string_view objectName) {
    return objectName == "Bone.003" || objectName == "Hat_jnt";
}

std::optional<BotHit> bulletHitOnBot(float health, bool head, float bodyDamage, float headDamage) {
    if (!(health > 0.0f)) return std::nullopt;
    // With body 30 and head 60, a head hit at health 50 deals 60 and kills; at health 80 it deals
    // 30 and is not reported as a head shot.
    if (head && health - headDamage <= 0.0f) return BotHit{headDamage, true, true};
    return BotHit{bodyDamage, health - bodyDamage <= 0.0f, false};
}

bool botBulletKills(float health, float damage) {
    return health > 0.0f && health - damage <= 0.0f;
}

float explosionDamageAt(float distance, float radius, float damageAtCentre) {
    if (!(radius > 0.0f)) return 0.0f;
    float t = mathf::clamp01(distance / radius);
    // At distance 2.5 of radius 10, t is 0.25, so 100 at the centre becomes 75.
    return (1.0f - t) * damageAtCentre;
}

} // namespace brix::weapons
