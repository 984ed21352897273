#include "game/PlayerPilot.h"

#include "match/RoomMultiplayerMenu.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/render/Camera.h"
#include "player/FPSMouseLook.h"

#include <cmath>

namespace brix {

namespace {

float flatDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Within this angle of the view the corner is walked to; beyond the strafe angle the side key
// helps the turn; beyond the last one the pilot turns on the spot.
constexpr float kForwardCone = 50.0f;
constexpr float kStrafeFrom = 25.0f;
constexpr float kTurnOnSpot = 120.0f;
// Moving slower than this while pushing counts as stuck; a jump after a while, a new route later.
constexpr float kStuckSpeed = 1.0f;
constexpr float kStuckJump = 0.5f;
constexpr float kStuckGiveUp = 2.0f;
constexpr float kJumpEvery[2] = {2.0f, 8.0f}; // seconds between jumps for their own sake
constexpr float kRest[2] = {0.3f, 1.5f};      // seconds stood at the end of a route
constexpr float kRunShare = 0.5f;             // share of the routes that are run
constexpr float kNoMeshRetry = 0.5f;          // seconds before asking a mesh-less map again

} // namespace

PlayerPilot::PlayerPilot(Engine& engine, const PilotSkill& skill)
    : engine_(engine), aim_(skill), sight_(engine), weapon_(engine) {}

void PlayerPilot::travelTo(Vec3 destination) {
    destination_ = destination;
    route_.clear();
    next_ = 0;
    restFor_ = 0.0f;
}

bool PlayerPilot::takeBody(GameObject& b) {
    if (&b == body_.object.get()) return body_.camera && body_.yawLook && body_.pitchLook;
    body_ = Body{};
    body_.object = ObjectRef(&b);
    body_.camera = b.getComponentInChildren<Camera>();
    body_.motor = b.getComponent<CharacterMotor>();
    for (FPSMouseLook* look : b.getComponentsInChildren<FPSMouseLook>()) {
        if (look->axes != FPSMouseLook::RotationAxes::MouseY) body_.yawLook = look;
        if (look->axes != FPSMouseLook::RotationAxes::MouseX) body_.pitchLook = look;
    }
    // A new body (the first, or one respawned) starts from where it stands, with nobody fought.
    lastFeet_ = b.transform().position();
    enemy_.reset();
    weapon_.takeBody(b);
    route_.clear();
    next_ = 0;
    restFor_ = stuckFor_ = 0.0f;
    jumpIn_ = engine_.random().range(kJumpEvery[0], kJumpEvery[1]);
    return body_.camera && body_.yawLook && body_.pitchLook;
}

void PlayerPilot::planRoute(Vec3 feet) {
    NavSystem* nav = engine_.system<NavSystem>();
    Vec3 to;
    if (destination_) {
        to = *destination_;
        destination_.reset();
    } else if (!nav || !nav->randomPoint(to)) {
        restFor_ = kNoMeshRetry;
        return;
    }
    const NavMeshPathStatus status =
        nav ? nav->calculatePath(feet, to, route_) : NavMeshPathStatus::PathInvalid;
    // Where the mesh knows no way (the player stands off it: on a crate, a tower), head straight there.
    if (status == NavMeshPathStatus::PathInvalid || route_.empty()) route_ = {feet, to};
    next_ = 0;
    ++waypointSerial_;
    runLeg_ = engine_.random().value() < kRunShare;
    stuckFor_ = 0.0f;
}

void PlayerPilot::passCorners(Vec3 feet) {
    while (next_ < route_.size() && flatDistance(feet, route_[next_]) < kReach) {
        ++next_;
        ++waypointSerial_;
    }
    if (!route_.empty() && next_ >= route_.size()) {
        route_.clear();
        next_ = 0;
        restFor_ = engine_.random().range(kRest[0], kRest[1]);
    }
}

std::optional<PilotAim::Target> PlayerPilot::chooseTarget(float dt, const GameObject& self, Vec3 eye,
                                                          Vec3 forward, float eyeHeight) {
    const RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine_);
    if (rmm && rmm->roundEnded) {
        enemy_.reset(); // the round's result is up: nothing left to fight for
    } else if (enemy_) {
        // Followed where it goes; let go once it is down, or out of sight for a while.
        enemy_ = sight_.enemy(enemy_->root, eye);
        enemyInSight_ = enemy_ && sight_.inSight(eye, *enemy_);
        unseenFor_ = enemyInSight_ ? 0.0f : unseenFor_ + dt;
        if (unseenFor_ > kLoseSight) enemy_.reset();
    }
    if (!enemy_ && fights_ && !(rmm && rmm->roundEnded)) {
        enemy_ = sight_.nearest(self, eye, forward);
        enemyInSight_ = enemy_.has_value();
        unseenFor_ = 0.0f;
    }
    if (enemy_) return PilotAim::Target{enemy_->id, enemy_->chest};
    if (next_ >= route_.size()) return std::nullopt;
    return PilotAim::Target{waypointSerial_, route_[next_] + Vec3{0.0f, eyeHeight, 0.0f}};
}

void PlayerPilot::steer(Vec3 feet, float viewYaw) {
    if (enemy_ && weapon_.reach() < enemy_->distance) {
        // A knife reaches only so far: straight at the enemy once it is noticed and faced.
        controls_.left = controls_.right = false;
        controls_.forward = aim_.noticed() && aim_.offAim() < kForwardCone;
        return;
    }
    if (next_ >= route_.size()) {
        controls_.forward = controls_.left = controls_.right = false;
        return;
    }
    // Until the corner is noticed the keys stay as they were: a person carries on meanwhile. In a
    // fight the view is on the enemy, and the keys keep to the route from there.
    if (!enemy_ && !aim_.noticed()) return;
    const float off = mathf::deltaAngle(viewYaw, PilotAim::yawOf(route_[next_] - feet));
    const float away = std::fabs(off);
    controls_.forward = away < kForwardCone;
    controls_.right = off > kStrafeFrom && away < kTurnOnSpot;
    controls_.left = off < -kStrafeFrom && away < kTurnOnSpot;
}

void PlayerPilot::jumpWhenDue(float dt, Vec3 feet, float movedPerSecond) {
    const CharacterMotor* motor = body_.motor.get();
    const bool grounded = motor && motor->grounded;
    const bool pushing = controls_.forward || controls_.left || controls_.right;
    stuckFor_ = pushing && grounded && movedPerSecond < kStuckSpeed ? stuckFor_ + dt : 0.0f;
    jumpIn_ -= dt;
    sinceJump_ += dt;
    bool jump = false;
    if (stuckFor_ > kStuckGiveUp) {
        route_.clear(); // this way is blocked: another one
        next_ = 0;
        stuckFor_ = 0.0f;
    } else if (stuckFor_ > kStuckJump && sinceJump_ > kStuckJump) {
        jump = true;
    } else if (jumpIn_ <= 0.0f && grounded && controls_.forward) {
        jump = true;
        jumpIn_ = engine_.random().range(kJumpEvery[0], kJumpEvery[1]);
    }
    // On a ladder it did not mean to climb (the corner is not above), Space lets go of it.
    if (motor && motor->onLadder && next_ < route_.size() && route_[next_].y < feet.y + 0.5f &&
        sinceJump_ > kStuckJump)
        jump = true;
    controls_.jump = jump;
    if (jump) sinceJump_ = 0.0f;
}

void PlayerPilot::think(float dt) {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine_);
    GameObject* playing = rmm ? rmm->Player.get() : nullptr;
    // A person with the in-match menu open keeps the body but plays on only when it closes.
    if (!playing || !takeBody(*playing) || rmm->isPaused) {
        letGo();
        return;
    }
    GameObject& b = *playing;
    const Vec3 feet = b.transform().position();
    const float moved = flatDistance(feet, lastFeet_);
    walked_ += moved;
    const float movedPerSecond = dt > 0.0f ? moved / dt : 0.0f;
    lastFeet_ = feet;

    const Transform& view = body_.camera->transform();
    const Vec3 eye = view.position();
    const Vec3 forward = view.forward();
    const PilotAim::View seen{eye, PilotAim::yawOf(forward), PilotAim::pitchOf(forward)};

    if (route_.empty()) {
        restFor_ -= dt;
        if (restFor_ <= 0.0f) planRoute(feet);
    }
    passCorners(feet);
    const std::optional<PilotAim::Target> target = chooseTarget(dt, b, eye, forward, eye.y - feet.y);
    const PilotAim::Turn turn = aim_.follow(dt, seen, target ? &*target : nullptr, engine_.random());
    steer(feet, seen.yaw);
    jumpWhenDue(dt, feet, movedPerSecond);
    // Runs on a run leg, or up to an enemy with a knife; a gunfight is walked.
    controls_.run = controls_.forward && (enemy_ ? weapon_.reach() < enemy_->distance : runLeg_);
    handleWeapon(dt, eye, forward);

    // The look turns the view by the mouse movement times its sensitivity, degrees per unit.
    const float sx = body_.yawLook->sensitivityX, sy = body_.pitchLook->sensitivityY;
    controls_.mouseX = sx > 0.0f ? turn.yaw / sx : 0.0f;
    controls_.mouseY = sy > 0.0f ? turn.pitch / sy : 0.0f;
    apply();
}

void PlayerPilot::handleWeapon(float dt, Vec3 eye, Vec3 forward) {
    bool onTarget = false;
    if (enemy_ && enemyInSight_ && aim_.noticed() && enemy_->distance <= weapon_.reach()) {
        const float width = std::atan2(kBodyHalfWidth, std::max(enemy_->distance, 0.1f)) * mathf::Rad2Deg;
        onTarget = aim_.offAim() <= width + aim_.skill().aimError * kTriggerSlack &&
                   !sight_.teammateInLine(eye, forward, enemy_->distance);
    }
    controls_.weapon = fights_ ? weapon_.decide(dt, onTarget, enemy_.has_value(), engine_.random())
                               : PilotWeapon::Keys{};
}

void PlayerPilot::apply() {
    Input& in = engine_.input();
    const Controls& c = controls_;
    in.setKey(Key::W, c.forward);
    in.setKey(Key::A, c.left);
    in.setKey(Key::D, c.right);
    in.setKey(Key::LeftShift, c.run);
    // The axes as the keys drive them.
    in.setAxis("Vertical", c.forward ? 1.0f : 0.0f);
    in.setAxis("Horizontal", (c.right ? 1.0f : 0.0f) - (c.left ? 1.0f : 0.0f));
    in.setAxis("Mouse X", c.mouseX);
    in.setAxis("Mouse Y", c.mouseY);
    if (c.jump) in.tapKey(Key::Space);
    in.setMouseButton(0, c.weapon.fire);
    if (c.weapon.press != Key::None) in.tapKey(c.weapon.press);
    in.setAxis("Mouse ScrollWheel", c.weapon.wheel);
    holding_ = true;
}

void PlayerPilot::letGo() {
    controls_ = Controls{};
    if (!holding_) return;
    apply();
    holding_ = false;
}

} // namespace brix
