/*
 * Carries out one explosion as a routine: collect the colliders in range, damage them, push the
 * bodies that remain, play the burst, then schedule the object's own destruction. Damage is
 * decided per collider in a fixed order of cases: networked bot, single-player bot, own body, then
 * players and everything else, and the first case that applies ends the matter.
 */
#include "weapons/ExplosionDamage.h"

#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "weapons/KillCredit.h"
#include "weapons/ShotRules.h"
#include "weapons/ShotTargets.h"

#include <cmath>

namespace brix {

namespace {
constexpr const char* kDamageMessage = "ApplyDamage";
}

void ExplosionDamage::describe(ComponentType<ExplosionDamage>& t) {
    t.field("explosionRadius", &ExplosionDamage::explosionRadius)
        .field("explosionPower", &ExplosionDamage::explosionPower)
        .field("explosionDamage", &ExplosionDamage::explosionDamage)
        .field("explosionTimeout", &ExplosionDamage::explosionTimeout)
        .field("isRemote", &ExplosionDamage::isRemote);
}

void ExplosionDamage::start() {
    startRoutine(Explode());
}

Routine ExplosionDamage::Explode() {
    Vec3 centre = transform().position();
    std::vector<Collider*> inRange = PhysicsSystem::of(engine()).overlapSphere(centre, explosionRadius);
    // Held as handles: a damage handler may destroy what it was told of.
    std::vector<ComponentRef<Collider>> colliders(inRange.begin(), inRange.end());
    for (const ComponentRef<Collider>& c : colliders) {
        // Tested inside the loop for each collider, as damage to an earlier one may have destroyed
        // this one.
        if (isRemote || !c) continue;
        float distance = Vec3::distance(centre, c->closestPointOnBounds(centre));
        damage(*c, weapons::explosionDamageAt(distance, explosionRadius, explosionDamage));
    }
    // A second pass, after all damage, so that only surviving colliders push. A body with three
    // colliders in range gets the force three times.
    for (const ComponentRef<Collider>& c : colliders)
        if (c)
            if (Rigidbody* body = c->attachedRigidbody())
                body->addExplosionForce(explosionPower, centre, explosionRadius, kUpwardsModifier);
    if (ParticleSystem* burst = getComponent<ParticleSystem>()) {
        burst->play();
        co_await wait(0.5);
        // Fetched again because the component may have gone during the half second.
        if (burst = getComponent<ParticleSystem>(); burst) burst->stop();
    }
    // The timeout counts from here, so with a burst and the default 2 s the object lasts about 2.5
    // s in all.
    engine().destroy(&gameObject(), explosionTimeout);
}

void ExplosionDamage::damage(Collider& collider, float amount) {
    Engine& e = engine();
    GameObject& struck = collider.gameObject();
    GameObject& root = struck.transform().root()->gameObject();
    if (std::optional<weapons::BotState> ai = weapons::networkedBot(root)) {
        // Written as a negated comparison, so a health that is not a number also counts as down.
        if (!(ai->health > 0.0f)) return; // already down: its kill was credited once
        // Bots lose whole points only: 37.8 deals 37, so a bot at 37.5 health keeps 0.5 and no
        // kill is credited.
        float d = std::trunc(amount);
        weapons::damageBot(root, d);
        if (ai->health - d <= 0.0f) weapons::creditExplosionBotKill(e);
        return;
    }
    // A true result means the hit was dealt with there, so no damage message follows.
    if (weapons::damageSinglePlayerBot(root, static_cast<int>(amount))) return;
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(e);
    if (rmm && rmm->Player == &root) return; // never this client's own body
    // Objects without a player controller are hurt in every mode, and in DM so is every other
    // player; only the remaining modes need the team comparison.
    bool hurts = !weapons::hasPlayerController(root) || weapons::roomGameMode(e) == lobby::GameModes::DM;
    if (!hurts) {
        // Team-mates are spared: the body's team against this player's, as this client knows them.
        std::optional<std::string> theirs = weapons::playerTeam(root);
        std::optional<std::string> mine =
            rmm && rmm->Player ? weapons::playerTeam(*rmm->Player) : std::optional<std::string>();
        // Both teams must be known and differ. If either is missing the player is spared.
        hurts = theirs && mine && *theirs != *mine;
    }
    // Sent from the struck collider's object upwards, so a handler on it or on a parent can take
    // the hit.
    if (hurts) struck.sendMessageUpwards(kDamageMessage, Value(amount));
}

} // namespace brix
