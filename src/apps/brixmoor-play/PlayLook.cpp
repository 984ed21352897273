/*
 * Builds the fixed table of colours and marks that PlaySession::open hands to the scene drawer;
 * each call returns a fresh copy, so no state is shared.
 */
#include "PlayLook.h"

namespace brix::app {

window::SceneLook playLook() {
    using window::SceneLook;
    SceneLook look;
    look.surfaces = {
        {"Concrete", {0.62f, 0.62f, 0.6f}}, {"Wood", {0.62f, 0.43f, 0.25f}}, {"Metal", {0.45f, 0.5f, 0.57f}},
        {"Ladder", {0.8f, 0.62f, 0.18f}},   {"Water", {0.2f, 0.4f, 0.7f}},   {"Grass", {0.35f, 0.6f, 0.3f}},
        {"Sand", {0.8f, 0.72f, 0.5f}},
    };
    look.defaultSurface = {0.55f, 0.55f, 0.55f};
    // No team key is a prefix of the ragdoll key, so a fallen player cannot be taken for a team
    // body by its leading path.
    look.bodies = {
        {"Characters/Team1/", {0.25f, 0.45f, 0.85f}},
        {"Characters/Team2/", {0.82f, 0.3f, 0.25f}},
        {"Characters/Team3/", {0.4f, 0.65f, 0.3f}},
        {"WaveAI/", {0.6f, 0.58f, 0.35f}},
        // A fallen player, whatever the team.
        {"Characters/PlayerRagdoll", {0.42f, 0.4f, 0.4f}},
    };
    // Of the two numbers that end each row, the last is non-zero for the explosion alone.
    look.kinds = {
        {"Bullet", SceneLook::Mark::Tracer, {1.0f, 0.9f, 0.45f}, 3.0f, 0},
        {"Projectile", SceneLook::Mark::Flash, {0.2f, 0.22f, 0.2f}, 0.2f, 0},
        {"ExplosionDamage", SceneLook::Mark::Burst, {1.0f, 0.55f, 0.1f}, 4.0f, 0.3f},
    };
    return look;
}

} // namespace brix::app
