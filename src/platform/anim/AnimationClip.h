// An animation clip: a length, a wrap mode, a default playback speed and keyframed local
// rotations and positions of named bones (paths from the object that plays the clip, "" for
// that object itself). Clips are data resources ({"animation": {...}} under the resources,
// e.g. "Clips/Body/walkFront"), loaded once per client program and shared read-only by every
// player that holds them.
//
//   {"animation": {"name": "walkFront", "length": 1.0, "wrapMode": "loop", "speed": 1,
//     "curves": [{"path": "Hips/LegL", "rotation": [[0, [30, 0, 0]], [0.5, [-30, 0, 0]]]},
//                {"path": "Hips", "position": [[0, [0, 0.9, 0]], [0.25, [0, 0.95, 0]]]}]}}
//
// A key is [time, [x, y, z]]: seconds from the start of the clip, and Euler degrees (rotation)
// or a local position. Between keys values are interpolated (rotations along the shorter arc);
// before the first key and after the last the end key holds.
#pragma once

#include "platform/core/AssetKind.h"
#include "platform/core/Fields.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

// Once: plays to the end and stops. Loop: starts again at the end. PingPong: plays back and
// forth. ClampForever: holds the last frame and keeps playing. Default: the player's mode
// (and Once when that is Default too).
enum class WrapMode : uint8_t { Default, Once, Loop, PingPong, ClampForever };

// "default", "once", "loop", "pingPong", "clampForever".
const char* wrapModeName(WrapMode m);
std::optional<WrapMode> wrapModeFromName(std::string_view name);

struct AnimationClip {
    struct RotationKey {
        float time = 0;
        Quat value;
    };
    struct PositionKey {
        float time = 0;
        Vec3 value;
    };
    struct Curve {
        std::string path;                  // the bone, from the playing object
        std::vector<RotationKey> rotation; // empty: the clip leaves the rotation alone
        std::vector<PositionKey> position; // empty: the clip leaves the position alone
    };

    std::string name;
    float length = 0;
    WrapMode wrapMode = WrapMode::Default;
    float speed = 1;
    std::vector<Curve> curves;

    // The time within the clip at which a state `playTime` seconds in is sampled.
    float wrapTime(float playTime, WrapMode mode) const;
    static Quat sample(const std::vector<RotationKey>& keys, float t);
    static Vec3 sample(const std::vector<PositionKey>& keys, float t);
};
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

template <> struct AssetTraits<AnimationClip> { static const AssetKind& kind(); };

namespace fields {
// A clip written out in the data (the object inside {"animation": ...}); `defaultName` names it
// when it has no "name".
bool readAnimationClip(FieldValue v, const std::string& defaultName, AnimationClipRef& out,
                       FieldContext& ctx);
} // namespace fields

// In data a clip is the path of a clip resource, or the clip itself.
template <> struct FieldCodec<AnimationClipRef> {
    static bool read(FieldValue v, AnimationClipRef& out, FieldContext& ctx);
};
template <> struct FieldCodec<WrapMode> { static bool read(FieldValue v, WrapMode& out, FieldContext& ctx); };

} // namespace brix
