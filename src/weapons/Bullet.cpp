#include "weapons/Bullet.h"

#include "bots/BotLinks.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "weapons/ImpactEffects.h"
#include "weapons/KillCredit.h"
#include "weapons/ShotRules.h"
#include "weapons/ShotTargets.h"

namespace brix {

namespace {
constexpr const char* kAiBulletLayer = "AiBullet";
constexpr const char* kCapsuleTag = "Capsule";
constexpr const char* kPlayerTag = "Player";
constexpr const char* kHitBoxDamage = "ApplyDamage";
constexpr const char* kSpawnProtectionHit = "GetHit";
} // namespace

void Bullet::describe(ComponentType<Bullet>& t) {
    t.field("firedByAi", &Bullet::firedByAi)
        .field("AIDamageMin", &Bullet::AIDamageMin)
        .field("HeadShotDamageMin", &Bullet::HeadShotDamageMin)
        .field("BulletDamageMin", &Bullet::BulletDamageMin)
        .field("speed", &Bullet::speed)
        .field("life", &Bullet::life)
        .field("impactForce", &Bullet::impactForce)
        .field("impactHoles", &Bullet::impactHoles)
        .field("doDamage", &Bullet::doDamage)
        .field("impactObjects", &Bullet::impactObjects);
}

void Bullet::start() {
    newPos = oldPos = transform().position();
    velocity = transform().forward() * static_cast<float>(speed);
    engine().destroy(&gameObject(), life);
    if (firedByAi) {
        int layer = PhysicsSystem::of(engine()).layers().layer(kAiBulletLayer);
        if (layer >= 0) gameObject().setLayer(layer);
    }
}

void Bullet::update() {
    if (hasHit) return;
    newPos += velocity * time().deltaTime;
    Vec3 step = newPos - oldPos;
    float length = step.magnitude();
    if (length > 0.0f) {
        RaycastHit hit;
        // The whole stretch of this frame, so nothing between two frames is skipped.
        if (PhysicsSystem::of(engine()).raycast(oldPos, step / length, hit, length)) onHit(hit);
    }
    oldPos = transform().position();
    transform().setPosition(newPos);
}

void Bullet::onHit(const RaycastHit& hit) {
    newPos = hit.point;
    hasHit = true;
    GameObject* struckObject = hit.gameObject();
    if (!struckObject) return;
    GameObject& struck = *struckObject;
    Quat surface = Quat::fromToRotation(Vec3::up(), hit.normal);
    if (Rigidbody* body = hit.rigidbody())
        body->addForce(transform().forward() * static_cast<float>(impactForce), ForceMode::Impulse);
    if (impactHoles) ImpactEffects::spawn(engine(), impactObjects, struck.tag(), hit.point, surface);
    engine().destroy(&gameObject());

    GameObject& root = struck.transform().root()->gameObject();
    const bool player = weapons::isPlayer(struck);
    if (player && !playerChecks(struck, root)) return;
    botChecks(struck, root, player);
    // A spawn-protection volume shows its colour where it was struck.
    struck.sendMessage(kSpawnProtectionHit);
}

// The player branch; false when the bullet's work ends here.
bool Bullet::playerChecks(GameObject& struck, GameObject& root) {
    if (firedByAi && struck.compareTag(kCapsuleTag)) {
        // A bot's bullet: the player's copy here takes the damage and tells everybody. Whether
        // it kills is judged on this copy before the hit; a copy already down counts nothing.
        std::optional<float> hp = weapons::playerHealthForBotHit(root);
        if (hp && weapons::botBulletKills(*hp, AIDamageMin)) weapons::creditBotKillOfPlayer(engine());
        // The hit reaches this copy at once, and this copy's death is the one that counts: the
        // bot that fired has killed when it dies of it.
        const bool downBefore = bots::playerDown(root);
        weapons::botBulletHitsPlayer(root, AIDamageMin);
        if (!downBefore && bots::playerDown(root))
            if (GameObject* bot = shooter.get()) weapons::countBotsKill(*bot);
        return false;
    }
    // The scene's own player shooting itself.
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    if (rmm && rmm->Playerfind && rmm->Playerfind == &root && !firedByAi && shooter == &root) return false;
    return true;
}

void Bullet::botChecks(GameObject& struck, GameObject& root, bool player) {
    std::optional<weapons::BotState> ai = weapons::networkedBot(root);
    if (ai) {
        // Every copy of a shot turns an idle bot on whoever fired it, on the client that runs it.
        net::RoomClient* c = match::roomClient(engine());
        if (c && c->isMasterClient() && !root.compareTag(kPlayerTag) && !ai->hasTarget)
            weapons::provokeBot(root, shooter.get());
    }
    if (!doDamage) return;
    if (ai) {
        const bool head = weapons::isHeadHit(struck.name());
        std::optional<weapons::BotHit> h =
            weapons::bulletHitOnBot(ai->health, head, AIDamageMin, HeadShotDamageMin);
        if (!h) return;
        weapons::damageBot(root, h->damage);
        if (h->lethal) weapons::creditBulletBotKill(engine(), h->headShot);
        return;
    }
    if (player && weapons::hasHitBox(struck))
        struck.sendMessageUpwards(kHitBoxDamage, Value(BulletDamageMin));
}

} // namespace brix
