// Plays one client's player the way a person at the keyboard and mouse would, for the headless
// match runner: between two frames it looks at what the player sees (the view from the body's
// camera, where the body stands, whether it is on the ground or a ladder) and sets the next
// frame's input: the move keys W/A/S/D with the "Horizontal" and "Vertical" axes they drive, the
// mouse axes "Mouse X" and "Mouse Y", Space to jump and Left Shift to run. It never writes a game
// field; whatever the player does follows from that input through the game's own components.
//
// It roams: it picks a random point on the navigation mesh, plans the path there and walks it
// corner by corner, turning toward each corner with the person-like aim of PilotAim (noticed
// after the skill's reaction time, turned to at the skill's speed, with a wandering error). It
// runs on some legs, jumps now and then and when it is stuck, steps off a ladder it did not mean
// to climb, and walks straight on where the mesh knows no way, which may take it over an edge.
// All its chances come from its client's seeded random source, so the same seed plays the same.
// The owner (the match runner, a test) calls think() once before every frame of the client.
#pragma once

#include "game/PilotAim.h"
#include "game/PilotSkills.h"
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

    PlayerPilot(Engine& engine, const PilotSkill& skill);

    // Sets the input for the client's next frame, which lasts `dt` seconds. Without a body, or
    // while the match is paused (the in-match menu is open), it lets go of every control.
    void think(float dt);
    // The next route leads to `destination` instead of a random point (from the next think on).
    void travelTo(Vec3 destination);
    // Lets go of every control it holds.
    void letGo();

    // The body it plays (nullptr before the player has one, and while dead).
    GameObject* body() const { return body_.object.get(); }
    // Metres the bodies it played have covered over the ground, seen from above.
    double distanceWalked() const { return walked_; }
    const PilotAim& aim() const { return aim_; }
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
    };

    // Takes over `b` if it is a new body (its parts found once); false when it cannot be played.
    bool takeBody(GameObject& b);
    void planRoute(Vec3 feet);
    // Moves on past the corners already reached.
    void passCorners(Vec3 feet);
    // What to look at this frame: the corner headed for, at eye height. The nearest enemy in
    // sight will be chosen here ahead of it.
    std::optional<PilotAim::Target> chooseTarget(float eyeHeight) const;
    // The move keys toward the corner headed for, from where the view points now.
    void steer(Vec3 feet, float viewYaw);
    void jumpWhenDue(float dt, Vec3 feet, float movedPerSecond);
    // Firing, reloading and switching weapons will be decided here, from the aim's state.
    void handleWeapon() {}
    void apply();

    Engine& engine_;
    PilotAim aim_;
    Body body_;
    Controls controls_;
    bool holding_ = false; // some control is held or set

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
