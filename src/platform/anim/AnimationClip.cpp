/*
 * Turns clip data into AnimationClip objects and works out their values at a given time. Data
 * arrives through the FieldCodec as a resource path or a clip written in place, or through the
 * asset kind; each clip object goes through fields::readAnimationClip, which reads the length,
 * then hands the curves to readCurve and readKeys. Errors go to the FieldContext, whose name stack
 * follows the nesting of the data. Sampling does no checking of its own: it relies on the key
 * order that readKeys enforces. A caller first maps play time into the clip with wrapTime, then
 * passes the result to sample.
 */
#include "platform/anim/AnimationClip.h"

#include "platform/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace brix {

namespace {

// Read in both directions, by wrapModeName and wrapModeFromName. A new mode needs a row here,
// otherwise it is named "default" and data cannot select it.
constexpr struct {
    WrapMode mode;
    const char* name;
} kWrapNames[] = {{WrapMode::Default, "default"},
                  {WrapMode::Once, "once"},
                  {WrapMode::Loop, "loop"},
                  {WrapMode::PingPong, "pingPong"},
                  {WrapMode::ClampForever, "clampForever"}};

bool finite(float x) {
    return std::isfinite(x);
}

// One channel's keys: [[time, [x, y, z]], ...], times within the clip and never decreasing.
template <class Key>
bool readKeys(FieldValue v, float length, std::vector<Key>& out, FieldContext& ctx,
              Key (*make)(float, Vec3)) {
    // A present but empty key list is an error; a curve leaves a channel alone by omitting the
    // member.
    if (!v.isArray() || v.size() == 0) {
        ctx.error("keys must be a non-empty array of [time, [x, y, z]]");
        return false;
    }
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        ctx.pushName("[" + std::to_string(i) + "]");
        FieldValue k = v.at(i);
        // The size test comes before at(0), so a short or non-array entry is reported instead of
        // being indexed.
        bool ok = k.isArray() && k.size() == 2 && k.at(0).isNumber();
        float t = ok ? static_cast<float>(k.at(0).asDouble()) : 0.0f;
        Vec3 value;
        if (!ok) {
            ctx.error("a key must be [time, [x, y, z]]");
        } else if (!finite(t) || t < 0.0f || t > length) {
            ctx.error("key time must lie within the clip (0 to " + std::to_string(length) + ")");
            ok = false;
        } else if (!out.empty() && t < out.back().time) {
            // Equal times pass, which allows a jump: keys at 0.5 and 0.5 switch value at that
            // instant.
            ctx.error("key times must not decrease");
            ok = false;
        } else if (!fields::readFloats(k.at(1), &value.x, 3, 3, ctx)) {
            ok = false;
        } else if (!finite(value.x) || !finite(value.y) || !finite(value.z)) {
            ctx.error("key values must be finite numbers");
            ok = false;
        }
        // Popped before the early return, so the context's names stay balanced when a key fails.
        // The first bad key ends the list, since later ones are checked against the last accepted
        // time.
        ctx.popName();
        if (!ok) return false;
        out.push_back(make(t, value));
    }
    return true;
}

// Reads one curve and carries on after a bad member, so a single load reports problems in several
// members. Each read stands left of "&& ok" so that it still runs once ok is false.
bool readCurve(FieldValue v, float length, AnimationClip::Curve& out, FieldContext& ctx) {
    if (!v.isObject()) {
        ctx.error(std::string("a curve must be an object, found ") + v.kindName());
        return false;
    }
    bool ok = true;
    for (const std::string& key : v.keys()) {
        ctx.pushName("." + key);
        FieldValue m = v.member(key);
        if (key == "path") {
            ok = fields::readString(m, out.path, ctx) && ok;
        } else if (key == "rotation") {
            ok =
                readKeys<AnimationClip::RotationKey>(m, length, out.rotation, ctx,
                                                     [](float t, Vec3 e) {
                                                         return AnimationClip::RotationKey{t, Quat::euler(e)};
                                                     }) &&
                ok;
        } else if (key == "position") {
            ok = readKeys<AnimationClip::PositionKey>(m, length, out.position, ctx,
                                                      [](float t, Vec3 p) {
                                                          return AnimationClip::PositionKey{t, p};
                                                      }) &&
                 ok;
        } else {
            ctx.error("unknown curve key '" + key + "'");
            ok = false;
        }
        ctx.popName();
    }
    // Tested only when the members read well, so a curve with broken keys does not also get this
    // error.
    if (ok && out.rotation.empty() && out.position.empty()) {
        ctx.error("a curve needs \"rotation\" or \"position\" keys");
        ok = false;
    }
    return ok;
}

// Loader behind the "animation" asset kind. The resource's base name serves as the clip name
// unless the data gives one; nullptr reports failure.
std::shared_ptr<const void> readClipAsset(FieldValue v, const std::string& path, FieldContext& ctx) {
    AnimationClipRef clip;
    if (!fields::readAnimationClip(v, resourceBaseName(path), clip, ctx)) return nullptr;
    return clip;
}

} // namespace

const char* wrapModeName(WrapMode m) {
    for (const auto& w : kWrapNames)
        if (w.mode == m) return w.name;
    return "default";
}

std::optional<WrapMode> wrapModeFromName(std::string_view name) {
    for (const auto& w : kWrapNames)
        if (name == w.name) return w.mode;
    return std::nullopt;
}

// Once, ClampForever and Default clamp alike here; whether the state then stops is up to the
// player. With length 2 and t 2.5, Loop gives 0.5, PingPong 1.5 and the others 2.
float AnimationClip::wrapTime(float t, WrapMode mode) const {
    if (length <= 0.0f) return 0.0f;
    switch (mode) {
    case WrapMode::Loop:
        return mathf::repeat(t, length);
    case WrapMode::PingPong:
        return mathf::pingPong(t, length);
    default:
        return mathf::clamp(t, 0.0f, length);
    }
}

namespace {
// Index of the first key later than t (keys.size() when none is).
template <class Key> size_t after(const std::vector<Key>& keys, float t) {
    // upper_bound skips keys at exactly t: for times 0, 0.5, 0.5, 1 and t = 0.5 the result is 3,
    // so the later of two equal keys wins.
    return static_cast<size_t>(
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Key& k) { return x < k.time; }) -
        keys.begin());
}
} // namespace

// Needs keys in time order. An index of 0 means t is before the first key, and keys.size() means
// it is at or past the last, so both ends hold their value.
Quat AnimationClip::sample(const std::vector<RotationKey>& keys, float t) {
    if (keys.empty()) return Quat::identity();
    size_t i = after(keys, t);
    if (i == 0) return keys.front().value;
    if (i == keys.size()) return keys.back().value;
    const RotationKey &a = keys[i - 1], &b = keys[i];
    // The divisor is above 0 because a.time <= t < b.time, even where keys share a time. Keys at 0
    // and 0.5 with t = 0.125 give a fraction of 0.25.
    return Quat::slerp(a.value, b.value, (t - a.time) / (b.time - a.time));
}

Vec3 AnimationClip::sample(const std::vector<PositionKey>& keys, float t) {
    if (keys.empty()) return Vec3::zero();
    size_t i = after(keys, t);
    if (i == 0) return keys.front().value;
    if (i == keys.size()) return keys.back().value;
    const PositionKey &a = keys[i - 1], &b = keys[i];
    return Vec3::lerp(a.value, b.value, (t - a.time) / (b.time - a.time));
}

const AssetKind& AssetTraits<AnimationClip>::kind() {
    // Function-local static: built on first use, and every call returns the same object.
    static const AssetKind k{"animation", &readClipAsset};
    return k;
}

// Fills a fresh clip and assigns it to out only when everything has been read, so on failure out
// keeps what it held.
bool fields::readAnimationClip(FieldValue v, const std::string& defaultName, AnimationClipRef& out,
                               FieldContext& ctx) {
    if (!v.isObject()) {
        ctx.error(std::string("expected an animation clip object, found ") + v.kindName());
        return false;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->name = defaultName;
    // The length first: key times are checked against it.
    if (!v.has("length")) {
        ctx.error("an animation clip needs a \"length\"");
        return false;
    }
    double length = 0;
    ctx.pushName(".length");
    bool ok = readDouble(v.member("length"), length, ctx);
    // Checked as a double before narrowing; accepted lengths are above 0 and up to 3600 seconds.
    if (ok && (!std::isfinite(length) || length <= 0.0 || length > 3600.0)) {
        ctx.error("clip length must be a number of seconds above 0");
        ok = false;
    }
    ctx.popName();
    if (!ok) return false;
    clip->length = static_cast<float>(length);

    for (const std::string& key : v.keys()) {
        // The length was read above, and "//" is a note in the data. Only the clip object allows
        // such a note; readCurve rejects it as unknown.
        if (key == "length" || key == "//") continue;
        ctx.pushName("." + key);
        FieldValue m = v.member(key);
        if (key == "name") {
            ok = readString(m, clip->name, ctx) && ok;
        } else if (key == "wrapMode") {
            ok = FieldCodec<WrapMode>::read(m, clip->wrapMode, ctx) && ok;
        } else if (key == "speed") {
            // Zero and negative speeds are accepted, within -1000 to 1000.
            double s = 1;
            if (!readDouble(m, s, ctx)) {
                ok = false;
            } else if (!std::isfinite(s) || std::fabs(s) > 1000.0) {
                ctx.error("speed must be a finite number");
                ok = false;
            } else {
                clip->speed = static_cast<float>(s);
            }
        } else if (key == "curves") {
            if (!m.isArray()) {
                ctx.error("curves must be an array");
                ok = false;
            } else {
                // Sized up front so that curve i in the data is curves[i]; the players' bindings
                // refer to curves by that index.
                clip->curves.resize(m.size());
                for (size_t i = 0; i < m.size(); ++i) {
                    ctx.pushName("[" + std::to_string(i) + "]");
                    ok = readCurve(m.at(i), clip->length, clip->curves[i], ctx) && ok;
                    ctx.popName();
                }
            }
        } else {
            ctx.error("unknown animation clip key '" + key + "'");
            ok = false;
        }
        ctx.popName();
    }
    if (!ok) return false;
    out = std::move(clip);
    return true;
}

bool FieldCodec<AnimationClipRef>::read(FieldValue v, AnimationClipRef& out, FieldContext& ctx) {
    // Null and an empty path both mean "no clip" and count as success.
    if (v.isNull()) {
        out.reset();
        return true;
    }
    if (v.isString()) { // the path of a clip resource
        std::string path = v.asString();
        if (!path.empty()) return fields::readAsset(path, out, ctx);
        out.reset();
        return true;
    }
    // A clip in place has no resource path to take a name from, so the default is empty and the
    // check below demands one.
    if (!fields::readAnimationClip(v, "", out, ctx)) return false;
    if (out->name.empty()) {
        ctx.error("a clip written out in place needs a \"name\"");
        // The read above has already stored the clip in out, so it is dropped again before
        // failing.
        out.reset();
        return false;
    }
    return true;
}

// Names must match exactly, including case; out is left unchanged when the read fails.
bool FieldCodec<WrapMode>::read(FieldValue v, WrapMode& out, FieldContext& ctx) {
    std::string name;
    if (!fields::readString(v, name, ctx)) return false;
    std::optional<WrapMode> m = wrapModeFromName(name);
    if (!m) {
        ctx.error("unknown wrap mode '" + name + "' (default, once, loop, pingPong, clampForever)");
        return false;
    }
    out = *m;
    return true;
}

} // namespace brix
