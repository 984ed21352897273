/*
 * Turns a target's position into a small view turn per frame. A target passes through a waiting
 * stage, timed by seenFor_, before it counts as noticed; from then on a slowly drifting error is
 * added to the true direction, and the resulting turn is cut to a speed limit. Losing the target
 * or changing its id starts the wait again.
 */
#include "game/PilotAim.h"

#include "platform/core/Random.h"
#include "platform/math/Mathf.h"

#include <cmath>

namespace brix {

float PilotAim::yawOf(Vec3 d) {
    return std::atan2(d.x, d.z) * mathf::Rad2Deg;
}

float PilotAim::pitchOf(Vec3 d) {
    return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * mathf::Rad2Deg;
}

void PilotAim::drawError(Random& random) {
    errorGoal_ = random.insideUnitCircle() * skill_.aimError;
    nextDraw_ = skill_.wanderSeconds * random.range(0.6f, 1.4f);
}

PilotAim::Turn PilotAim::follow(float dt, const View& view, const Target* target, Random& random) {
    if (!target) {
        hasTarget_ = noticed_ = false;
        offAim_ = 0.0f;
        return {};
    }
    if (!hasTarget_ || target->id != targetId_) {
        hasTarget_ = true;
        targetId_ = target->id;
        seenFor_ = 0.0f;
        noticed_ = false;
    } else {
        seenFor_ += dt;
    }
    // A frame's worth of slack, so a delay of whole frames is not put off by rounding.
    if (!noticed_ && seenFor_ + 1e-4f >= skill_.reactionSeconds) {
        noticed_ = true;
        drawError(random); // every new target is first aimed at with a fresh miss
    }
    if (!noticed_) {
        offAim_ = 0.0f;
        return {};
    }

    nextDraw_ -= dt;
    if (nextDraw_ <= 0.0f) drawError(random);
    // With a frame of 0.02 s and wanderSeconds of 0.7, the error covers about 7% of its remaining
    // way to the goal.
    const float drift = mathf::clamp01(dt / skill_.wanderSeconds * 2.5f);
    error_ = error_ + (errorGoal_ - error_) * drift;

    const Vec3 to = target->point - view.eye;
    const float yawOff = mathf::deltaAngle(view.yaw, yawOf(to));
    const float pitchOff = pitchOf(to) - view.pitch;
    offAim_ = std::hypot(yawOff, pitchOff);

    const float wantPitch = mathf::clamp(pitchOf(to) + error_.y, -kPitchLimit, kPitchLimit);
    Turn turn{mathf::deltaAngle(view.yaw, yawOf(to) + error_.x), wantPitch - view.pitch};
    const float left = std::hypot(turn.yaw, turn.pitch);
    // At 190 degrees per second and 0.02 s, 40 degrees left gives min(3.8, 40, 9.6) = 3.8, while
    // 10 left gives 2.4: the settle rate takes over close in.
    const float step = std::min({skill_.turnSpeed * dt, left, left * kSettleRate * dt});
    if (left > 0.0f) {
        turn.yaw *= step / left;
        turn.pitch *= step / left;
    }
    return turn;
}

} // namespace brix
