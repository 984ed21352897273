// How a person aims, for the match runner's pilots. A new target is noticed only after the
// skill's reaction time; until then the view stays as it is. Once noticed, the view turns toward
// it no faster than the skill's turn speed, easing off as it closes in, and the point it turns to
// wanders around the target by a seeded error that drifts from one draw to the next. Plain logic
// on angles: the pilot tells it each frame where the view looks and what it wants to look at, and
// turns the answer into mouse movement.
#pragma once

#include "game/PilotSkills.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

#include <cstdint>

namespace brix {

class Random;

class PilotAim {
public:
    struct Target {
        uint64_t id = 0; // what is aimed at: a new id is a new target, to be noticed first
        Vec3 point;      // where to look
    };
    struct View {
        Vec3 eye;
        float yaw = 0.0f;   // degrees, positive to the right of +Z
        float pitch = 0.0f; // degrees, positive up
    };
    struct Turn {
        float yaw = 0.0f, pitch = 0.0f; // degrees to turn this frame, as View's
    };

    // The view is never asked to pitch beyond this (the look stops a little farther on).
    static constexpr float kPitchLimit = 78.0f;
    // Share of the remaining angle the view may close per second: the last degrees come slower.
    static constexpr float kSettleRate = 12.0f;

    explicit PilotAim(const PilotSkill& skill) : skill_(skill) {}

    // One frame of `dt` seconds: the turn toward `target` (nullptr: nothing to aim at, which
    // forgets the current one). Draws from `random` only while a noticed target is followed.
    Turn follow(float dt, const View& view, const Target* target, Random& random);

    bool noticed() const { return noticed_; }
    // Degrees between the view and the target itself (without the error) at the last follow;
    // 0 when nothing is noticed.
    float offAim() const { return offAim_; }
    // The current error: degrees of yaw and pitch added to the point turned to.
    Vec2 error() const { return error_; }
    const PilotSkill& skill() const { return skill_; }

    // Yaw and pitch (degrees, as View's) of a direction.
    static float yawOf(Vec3 direction);
    static float pitchOf(Vec3 direction);

private:
    void drawError(Random& random);

    PilotSkill skill_;
    bool hasTarget_ = false;
    uint64_t targetId_ = 0;
    float seenFor_ = 0.0f; // seconds since the current target appeared
    bool noticed_ = false;
    float offAim_ = 0.0f;
    Vec2 error_, errorGoal_;
    float nextDraw_ = 0.0f; // seconds until the error heads for a new goal
};

} // namespace brix
