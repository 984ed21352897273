// Plays one client's player the way a person at the keyboard and mouse would, for the headless
// match runner: between two frames it looks at what the player sees (the view from the body's
// camera, where the body stands, whether it is on the ground or a ladder, the enemies in sight,
// the weapon in hand) and sets the next frame's input: the move keys W/A/S/D with the
// "Horizontal" and "Vertical" axes they drive, the mouse axes "Mouse X" and "Mouse Y", Space to
// jump, Left Shift to run, the left mouse button to fire, R to reload, the number keys and the
// wheel to change weapons. It never writes a game field; whatever the player does follows from
// that input through the game's own components.
//
// It fights the nearest enemy it sees (PilotSight): it notices it after the skill's reaction
// time, turns to its chest at the skill's speed with a wandering error (PilotAim) and fires when
// the view is on it within a tolerance: the body's width at that distance and part of the
// skill's error, as a person pulls the trigger when the sights look close enough, never while a
// teammate is in the line. An enemy that goes out of sight is followed a moment longer, then
// let go. While it fights it keeps to its route with the side keys, or with a knife walks up to
// the enemy; once the round is over it stops fighting. With no enemy about it roams: it picks a
// random point on the navigation mesh, plans the path there and walks it corner by corner,
// turning toward each corner with the same person-like aim. It runs on some legs, jumps now and
// then and when it is stuck, steps off a ladder it did not mean to climb, and walks straight on
// where the mesh knows no way, which may take it over an edge. The weapon in hand is handled by
// PilotWeapon. All its chances come from its client's seeded random source, so the same seed
// plays the same. The owner (the match runner, a test) calls think() once before every frame of
// the client.
#pragma once

#include "game/PilotAim.h"
#include "game/PilotSight.h"
#include "game/PilotSkills.h"
#include "game/PilotWeapon.h"
#include "platform/core/Handles.h"
#include "platform/math/Vec3.h"

#include <optional>
#include <vector>

namespace brix {

class Camera;
class CharacterMotor;
class Engine;
class FPSMouseLook;
class GameObject;

class PlayerPilot {
public:
    // A corner of the route counts as reached this close to it (seen from above), in metres.
    static constexpr float kReach = 0.6f;
    // Seconds an enemy gone out of sight is still followed before the pilot lets it go.
    static constexpr float kLoseSight = 0.5f;
    // Half the width of a body, metres: the crosshair within it at the enemy's distance is on it.
    static constexpr float kBodyHalfWidth = 0.3f;
    // Share of the skill's aim error the pilot takes for close enough when it pulls the trigger.
    static constexpr float kTriggerSlack = 0.5f;

    PlayerPilot(Engine& engine, const PilotSkill& skill);

    // Sets the input for the client's next frame, which lasts `dt` seconds. Without a body, or
    // while the match is paused (the in-match menu is open), it lets go of every control.
    void think(float dt);
    // The next route leads to `destination` instead of a random point (from the next think on).
    void travelTo(Vec3 destination);
    // Lets go of every control it holds.
    void letGo();
    // Whether it fights the enemies it sees (from the start), or only roams and leaves its
    // weapon alone.
    void setFights(bool fights) { fights_ = fights; }

    // The body it plays (nullptr before the player has one, and while dead).
    GameObject* body() const { return body_.object.get(); }
    // Metres the bodies it played have covered over the ground, seen from above.
    double distanceWalked() const { return walked_; }
    const PilotAim& aim() const { return aim_; }
    // The enemy it fights (its root), if any.
    GameObject* enemy() const { return enemy_ ? enemy_->root.get() : nullptr; }
    const PilotWeapon& weapon() const { return weapon_; }
    // The corners of the current route (empty between routes) and the one headed for.
    const std::vector<Vec3>& route() const { return route_; }
    size_t waypoint() const { return next_; }

private:
    struct Body {
        ObjectRef object;
        ComponentRef<Camera> camera;
        ComponentRef<CharacterMotor> motor;
        ComponentRef<FPSMouseLook> yawLook, pitchLook;
    };
    struct Controls {
        bool forward = false, left = false, right = false, run = false, jump = false;
        float mouseX = 0.0f, mouseY = 0.0f;
        PilotWeapon::Keys weapon;
    };

    // Takes over `b` if it is a new body (its parts found once); false when it cannot be played.
    bool takeBody(GameObject& b);
    void planRoute(Vec3 feet);
    // Moves on past the corners already reached.
    void passCorners(Vec3 feet);
    // What to look at this frame: the enemy fought (kept while in sight, or for a moment after),
    // else the nearest enemy in sight, else the corner headed for, at eye height.
    std::optional<PilotAim::Target> chooseTarget(float dt, const GameObject& self, Vec3 eye, Vec3 forward,
                                                 float eyeHeight);
    // The move keys: toward the corner headed for, from where the view points now; with a knife
    // in hand, up to the enemy fought.
    void steer(Vec3 feet, float viewYaw);
    void jumpWhenDue(float dt, Vec3 feet, float movedPerSecond);
    // Firing, reloading and changing weapons, from the aim's state and what is in sight.
    void handleWeapon(float dt, Vec3 eye, Vec3 forward);
    void apply();

    Engine& engine_;
    PilotAim aim_;
    PilotSight sight_;
    PilotWeapon weapon_;
    std::optional<PilotSight::Enemy> enemy_; // the enemy fought
    bool enemyInSight_ = false;              // it was in sight at the last look
    float unseenFor_ = 0.0f;                 // seconds it has been out of sight
    Body body_;
    Controls controls_;
    bool holding_ = false; // some control is held or set
    bool fights_ = true;

    std::vector<Vec3> route_;
    size_t next_ = 0;
    uint64_t waypointSerial_ = 0; // changes whenever the corner headed for does
    std::optional<Vec3> destination_;
    bool runLeg_ = false;     // this route is run
    float restFor_ = 0.0f;    // seconds to stand before the next route
    float stuckFor_ = 0.0f;   // seconds pushing without getting anywhere
    float jumpIn_ = 0.0f;     // seconds until the next jump for its own sake
    float sinceJump_ = 10.0f; // seconds since Space was last pressed
    Vec3 lastFeet_;
    double walked_ = 0.0;
};

} // namespace brix
