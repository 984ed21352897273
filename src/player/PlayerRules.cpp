/*
 * Stateless rules for player bodies: checks on numbers, the hit marker's place, the choice of body
 * clip and arm pose, and the teammate rule. The stream reader runs the position and rotation
 * checks before storing a pose, and a remote body uses the teammate rule to set damage and name
 * tag. In the two pose choosers the first matching test wins, so their order matters.
 */
#include "player/PlayerRules.h"

#include "lobby/room_properties.h"

#include <cmath>

namespace brix::player {

bool isValidDamage(float damage) {
    return std::isfinite(damage) && damage >= 0.0f;
}

bool isValidPosition(Vec3 p) {
    // The finite test is needed besides the limit, because a NaN compares false with any bound and
    // would pass.
    for (float c : {p.x, p.y, p.z})
        if (!std::isfinite(c) || std::fabs(c) > kMaxCoordinate) return false;
    return true;
}

bool isValidRotation(Quat q) {
    for (float c : {q.x, q.y, q.z, q.w})
        if (!std::isfinite(c)) return false;
    // Rejects a near-zero quaternion, which could not be normalized.
    return Quat::dot(q, q) > 1e-6f;
}

Rect hitMarkerRect(int screenWidth, int screenHeight) {
    // Rounds an odd side up to even so that half of it is exact: height 1080 gives 72, height 800
    // gives 53 and then 54.
    int side = screenHeight / 15 + (screenHeight / 15) % 2;
    return Rect{float(screenWidth / 2 - side / 2), float(screenHeight / 2 - side / 2), float(side),
                float(side)};
}

BodyChoice bodyChoice(const MotorView& m) {
    if (m.crouch) {
        BodyChoice c{BodyClip::None, MoveKind::Crouch};
        if (!m.walking)
            c.clip = BodyClip::crouchIdle;
        else if (m.w)
            c.clip = BodyClip::crouchFront;
        else if (m.a && !m.s)
            c.clip = BodyClip::crouchLeft;
        else if (m.d && !m.s)
            c.clip = BodyClip::crouchRight;
        else if (m.s)
            c.clip = BodyClip::crouchBack;
        return c;
    }
    if (m.prone) return {};
    if (!m.grounded) return {BodyClip::jumpPose, MoveKind::Unchanged};
    if (!m.walking) return {BodyClip::stayIdle, MoveKind::Unchanged};
    // Running has a clip only with forward held.
    if (m.running) return {m.w ? BodyClip::runFront : BodyClip::None, MoveKind::Running};
    BodyChoice c{BodyClip::None, MoveKind::Walking};
    if (m.w)
        c.clip = BodyClip::walkFront;
    else if (m.a && !m.s)
        c.clip = BodyClip::walkLeft;
    else if (m.d && !m.s)
        c.clip = BodyClip::walkRight;
    else if (m.s)
        c.clip = BodyClip::walkBack;
    return c;
}

ArmPose armPose(bool prone, bool twoHanded, bool pistol, bool knifeOrNade) {
    if (prone) return ArmPose::Null;
    if (twoHanded) return ArmPose::gunIdle;
    if (pistol) return ArmPose::pistolIdle;
    if (knifeOrNade) return ArmPose::knifeIdle;
    return ArmPose::Unchanged;
}

TeammateRule teammateRule(std::string_view mode, std::string_view playerTeam, std::string_view localTeam) {
    using namespace lobby;
    if (mode != GameModes::TDM && mode != GameModes::YouVsBots) return {};
    return {true, playerTeam == localTeam};
}

} // namespace brix::player
