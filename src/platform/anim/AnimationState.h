// The playing state of one clip on one Animation player: time, speed, weight, layer, wrap mode
// and the bones it may move. Owned by its player; game code reaches it by clip name
// (animation.state("walkFront")) and may set its fields at any time. A stopped state weighs 0;
// `enabled` is true while it plays.
#pragma once

#include "platform/anim/AnimationClip.h"
#include "platform/core/Handles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brix {

class Animation;
class Transform;

// A named state of one player, reached without a search by name: taken once from
// Animation::handle(name) and used every frame. It finds nothing once its clip is removed or
// replaced, and an empty handle (no such clip) finds nothing either.
struct AnimationHandle {
    uint32_t index = 0;  // where the state was in the player's list (a hint)
    uint32_t serial = 0; // the state's own number on its player; 0 = none
    explicit operator bool() const { return serial != 0; }
    bool operator==(const AnimationHandle&) const = default;
};

class AnimationState {
public:
    float time = 0;   // seconds of play; wrapped by the wrap mode when the pose is sampled
    float speed = 1;  // playback speed factor (the clip's default at first)
    float weight = 0; // share of the pose on its layer, 0..1 (cross-fades move it)
    bool enabled = false;
    WrapMode wrapMode = WrapMode::Default;
    int layer = 0; // higher layers take their weight first; the rest goes to lower ones

    const std::string& name() const { return name_; }
    const AnimationClipRef& clip() const { return clip_; }
    float length() const { return clip_ ? clip_->length : 0.0f; }
    float normalizedTime() const { return length() > 0 ? time / length() : 0.0f; }
    void setNormalizedTime(float t) { time = t * length(); }

    // Restricts the state to the bone and (when recursive) everything under it; several calls
    // add up. Without mixing transforms the state moves every bone its clip names.
    void addMixingTransform(Transform& bone, bool recursive = true);
    void removeMixingTransform(Transform& bone);

    // A copy made by a queued play; it goes away when it has played.
    bool isQueued() const { return queued_; }

private:
    friend class Animation;

    struct Binding {
        uint32_t target; // into the player's bone channels
        uint32_t curve;  // into the clip's curves
    };
    struct Mix {
        ObjectRef bone;
        bool recursive = true;
    };

    Animation* owner_ = nullptr;
    uint32_t serial_ = 0; // 0 for a queued copy, which no handle reaches
    std::string name_;
    AnimationClipRef clip_;
    std::vector<Binding> bindings_; // every bone channel the clip names that exists
    std::vector<Binding> active_;   // those the mixing transforms let through
    std::vector<Mix> mixing_;
    float fadeTarget_ = 0, fadeRate_ = 0;
    bool fading_ = false, stopWhenFaded_ = false;
    bool queued_ = false, pending_ = false, finishing_ = false;
    float queueFade_ = 0;
    int queuePlayMode_ = 0;
};

} // namespace brix
