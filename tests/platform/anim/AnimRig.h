// Small bodies and clips made in code for the animation tests.
#pragma once

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace brix::test {

// A clip that turns bones about the vertical axis: per bone, keys of (time, degrees).
inline AnimationClipRef
yawClip(std::string name, float length, WrapMode mode,
        std::initializer_list<std::pair<std::string, std::vector<std::pair<float, float>>>> bones) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->wrapMode = mode;
    for (const auto& [path, keys] : bones) {
        AnimationClip::Curve curve;
        curve.path = path;
        for (auto [t, deg] : keys)
            curve.rotation.push_back({t, Quat::euler(0, deg, 0)});
        c->curves.push_back(std::move(curve));
    }
    return c;
}

// A looping clip that holds each bone at one yaw.
inline AnimationClipRef holdClip(std::string name,
                                 std::initializer_list<std::pair<std::string, float>> bones) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = 1;
    c->wrapMode = WrapMode::Loop;
    for (const auto& [path, deg] : bones) {
        AnimationClip::Curve curve;
        curve.path = path;
        curve.rotation.push_back({0, Quat::euler(0, deg, 0)});
        c->curves.push_back(std::move(curve));
    }
    return c;
}

// Heading of a rotation's forward axis, degrees to the right of +z.
inline float yawOf(Quat q) {
    Vec3 f = q * Vec3::forward();
    return std::atan2(f.x, f.z) * mathf::Rad2Deg;
}
// How far a rotation's forward axis points down, degrees.
inline float pitchOf(Quat q) {
    Vec3 f = q * Vec3::forward();
    return std::asin(mathf::clamp(-f.y, -1.0f, 1.0f)) * mathf::Rad2Deg;
}

} // namespace brix::test
