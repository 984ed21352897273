// A shot in flight: machine-gun bullets, shotgun pellets and knife strikes. Made from a template
// on three occasions: by the local player's weapon (doDamage set), by the copy of a remote
// player's weapon when its shot notice arrives, and by bots' weapons (firedByAi set); the creator
// sets `shooter` and the flags right after instantiating it, before it starts.
//
// Each frame it casts a ray along the stretch it moves, so however fast it flies and however
// long the frame, it cannot pass through a thin wall between two frames. On its first hit it
// stops there: it spawns the impact effect of the struck surface's tag, pushes a struck physics
// body and, by its flags, damages players and bots and credits the kills it makes. It never
// bounces or passes through, and is destroyed at the end of that frame (or `life` seconds after
// it started when it hits nothing). Only copies with doDamage damage bots or report hit-box
// damage; a bot's bullet copy damages the player whose "Capsule" collider it strikes on
// whichever client that happens.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <cstdint>
#include <vector>

namespace brix {

struct RaycastHit;

class Bullet : public Component {
public:
    // Set by the creator.
    ObjectRef shooter;      // the root object of whoever fired (player or bot)
    bool firedByAi = false; // fired by a bot: flies on the "AiBullet" layer
    bool doDamage = false;  // this copy may damage bots and players' hit boxes and credit kills

    // Template values.
    float AIDamageMin = 10.0f;       // to a bot per body hit, and to a player per bot bullet
    float HeadShotDamageMin = 20.0f; // to a bot per head hit that kills
    float BulletDamageMin = 7.0f;    // reported to a player's hit box
    int32_t speed = 500;             // units per second
    float life = 3.0f;               // seconds from start to destruction, hit or not
    int32_t impactForce = 10;        // impulse given to a struck physics body
    bool impactHoles = true;         // spawn impact effects
    // Impact effects, one per surface tag: the one whose object name equals the struck object's
    // tag is made at the hit point, turned to the surface.
    std::vector<TemplateRef> impactObjects;

    // Run-time state.
    Vec3 velocity, newPos, oldPos;
    bool hasHit = false;

    void start() override;
    void update() override;

    static void describe(ComponentType<Bullet>& t);

private:
    void onHit(const RaycastHit& hit);
    void spawnImpacts(GameObject& struck, Vec3 point, Quat surface);
    // The player and bot branches of a hit; false when the bullet's work ends in the player branch.
    bool playerChecks(GameObject& struck, GameObject& root);
    void botChecks(GameObject& struck, GameObject& root, bool player);
};

} // namespace brix
