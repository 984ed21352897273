// Animation: the player's operations and its frame step. Binding and blending are in
// AnimationPose.cpp.
#include "platform/anim/Animation.h"

#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"

#include <algorithm>
#include <limits>

namespace brix {

namespace {
// Absorbs float rounding in queueReady; without it a remainder a hair above the fade length would
// delay the queued clip by a frame.
constexpr float kQueueSlack = 1e-5f;
}

Animation::Animation() = default;
Animation::~Animation() = default;

void Animation::describe(ComponentType<Animation>& t) {
    t.field("clip", &Animation::clip)
        .field("clips", &Animation::clips)
        .field("playAutomatically", &Animation::playAutomatically)
        .field("wrapMode", &Animation::wrapMode);
}

// The states may exist already, since a lookup or an added clip builds them on demand.
void Animation::awake() {
    if (!built_) build();
}

void Animation::onEnable() {
    if (playAutomatically && clip && !isPlaying()) play();
}

void Animation::update() {
    step(time().deltaTime);
}

void Animation::build() {
    // Set before the loop because state() calls build() while this is false, which would recurse
    // without end.
    built_ = true;
    // The first clip of a name wins; later ones with the same name get no state. The default clip
    // is added only if its name is still free.
    for (const AnimationClipRef& c : clips)
        if (c && !state(c->name)) makeState(c, c->name);
    if (clip && !state(clip->name)) makeState(clip, clip->name);
}

// ---------------------------------------------------------------- the frame step

void Animation::step(float dt) {
    // The order matters: times advance, queued copies start, weights move, the pose is evaluated,
    // and only then are ended states stopped.
    if (!built_) build();
    for (const auto& p : states_) {
        AnimationState& s = *p;
        if (!s.enabled || s.pending_) continue;
        s.time += dt * s.speed;
        if (effectiveWrap(s) == WrapMode::Once && s.clip_) {
            // Forward play ends at the clip's length, reverse play at 0. At speed 0 a state never
            // ends by itself.
            bool ended = s.speed > 0 ? s.time >= s.length() : s.speed < 0 && s.time <= 0.0f;
            if (ended) s.finishing_ = true;
        }
    }
    // A copy started here counts as playing for the copies after it, so several queued on one
    // layer normally start one after another, not all in this frame.
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = *states_[i];
        if (s.pending_ && queueReady(s)) {
            s.pending_ = false;
            fadeIn(s, s.queueFade_, static_cast<PlayMode>(s.queuePlayMode_));
        }
    }
    for (const auto& p : states_) {
        AnimationState& s = *p;
        if (!s.fading_) continue;
        s.weight = mathf::moveTowards(s.weight, s.fadeTarget_, s.fadeRate_ * dt);
        if (s.weight == s.fadeTarget_) {
            s.fading_ = false;
            // Only states faded out by fadeIn stop here. One that blend() took to weight 0 stays
            // enabled and keeps advancing.
            if (s.stopWhenFaded_ && s.weight <= 0.0f) stopState(s);
        }
    }
    evaluate();
    // Left until after evaluate() so that the last moment of a Once clip still counts in this
    // frame's pose.
    for (const auto& p : states_)
        if (p->finishing_) stopState(*p);
    removeFinishedCopies();
}

// The state's own mode wins, then the component's; if both are Default the clip plays once.
WrapMode Animation::effectiveWrap(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    return wrapMode != WrapMode::Default ? wrapMode : WrapMode::Once;
}

bool Animation::queueReady(const AnimationState& s) const {
    for (const auto& p : states_) {
        const AnimationState& o = *p;
        if (&o == &s || o.pending_ || !o.enabled || o.layer != s.layer || o.stopWhenFaded_ || o.finishing_)
            continue;
        // Stays infinite for looping or motionless states, so these hold the queue until they are
        // stopped or faded out.
        float left = std::numeric_limits<float>::infinity();
        if (effectiveWrap(o) == WrapMode::Once && o.clip_) {
            if (o.speed > 0)
                left = (o.length() - o.time) / o.speed;
            else if (o.speed < 0)
                left = o.time / -o.speed;
        }
        if (left > s.queueFade_ + kQueueSlack) return false;
    }
    return true;
}

void Animation::startState(AnimationState& s) {
    s.enabled = true;
    s.time = s.speed < 0 ? s.length() : 0.0f;
    s.weight = 0;
    s.finishing_ = false;
}

// A state already running keeps its time and weight, so the fade goes on from where it stands. The
// others in reach of the mode fade to 0 and then stop.
void Animation::fadeIn(AnimationState& s, float fadeLength, PlayMode mode) {
    if (!s.enabled) startState(s);
    s.stopWhenFaded_ = false;
    // Written as a negation so that zero, negative and NaN lengths all switch at once and never
    // reach the division.
    bool instant = !(fadeLength > 0.0f);
    if (instant) {
        s.weight = 1;
        s.fading_ = false;
    } else {
        s.fadeTarget_ = 1;
        // The rate covers the full range from 0 to 1, so a state at weight 0.5 with a fade length
        // of 0.4 arrives after 0.2.
        s.fadeRate_ = 1.0f / fadeLength;
        s.fading_ = true;
    }
    for (const auto& p : states_) {
        AnimationState& o = *p;
        if (&o == &s || o.pending_ || !o.enabled) continue;
        if (mode == PlayMode::StopSameLayer && o.layer != s.layer) continue;
        if (instant) {
            stopState(o);
        } else {
            o.fadeTarget_ = 0;
            o.fadeRate_ = 1.0f / fadeLength;
            o.fading_ = true;
            o.stopWhenFaded_ = true;
        }
    }
    current_ = &s;
}

// Leaves pending_ alone; stop() clears that itself to cancel copies still waiting.
void Animation::stopState(AnimationState& s) {
    s.enabled = false;
    s.time = 0;
    s.weight = 0;
    s.fading_ = s.stopWhenFaded_ = s.finishing_ = false;
}

void Animation::removeFinishedCopies() {
    auto done = [](const std::unique_ptr<AnimationState>& s) {
        return s->queued_ && !s->pending_ && !s->enabled;
    };
    if (std::none_of(states_.begin(), states_.end(), done)) return;
    // current_ is a raw pointer into states_, so it must be cleared before the state it names is
    // erased.
    for (const auto& s : states_)
        if (done(s) && current_ == s.get()) current_ = nullptr;
    std::erase_if(states_, done);
}

// ---------------------------------------------------------------- operations

bool Animation::play(PlayMode mode) {
    if (!built_) build();
    return clip && play(clip->name, mode);
}

bool Animation::play(std::string_view name, PlayMode mode) {
    AnimationState* s = state(name);
    return s && playState(*s, mode);
}

bool Animation::play(AnimationHandle h, PlayMode mode) {
    AnimationState* s = state(h);
    return s && playState(*s, mode);
}

// Does not rewind a state that is already running: it goes on from its present time at full
// weight.
bool Animation::playState(AnimationState& s, PlayMode mode) {
    if (!s.enabled) startState(s);
    s.weight = 1;
    s.fading_ = s.stopWhenFaded_ = false;
    for (const auto& p : states_) {
        AnimationState& o = *p;
        if (&o == &s || o.pending_ || !o.enabled) continue;
        if (mode == PlayMode::StopSameLayer && o.layer != s.layer) continue;
        stopState(o);
    }
    current_ = &s;
    return true;
}

bool Animation::crossFade(std::string_view name, float fadeLength, PlayMode mode) {
    AnimationState* s = state(name);
    if (!s) return false;
    fadeIn(*s, fadeLength, mode);
    return true;
}

bool Animation::crossFade(AnimationHandle h, float fadeLength, PlayMode mode) {
    AnimationState* s = state(h);
    if (!s) return false;
    fadeIn(*s, fadeLength, mode);
    return true;
}

// Plays a copy, so a clip can follow or overlap itself while the source state runs on. The
// returned pointer dies with the copy, which is erased once it has finished or been stopped.
AnimationState* Animation::crossFadeQueued(std::string_view name, float fadeLength, QueueMode queue,
                                           PlayMode mode) {
    AnimationState* src = state(name);
    if (!src) return nullptr;
    auto copy = std::make_unique<AnimationState>();
    AnimationState& c = *copy;
    c.owner_ = this;
    c.name_ = src->name_;
    c.clip_ = src->clip_;
    c.bindings_ = src->bindings_;
    c.active_ = src->active_;
    c.mixing_ = src->mixing_;
    c.speed = src->speed;
    c.wrapMode = src->wrapMode;
    c.layer = src->layer;
    // Hides the copy from lookups by name, which keep finding the source, and marks it for removal
    // after it has played.
    c.queued_ = true;
    c.queueFade_ = fadeLength;
    c.queuePlayMode_ = static_cast<int>(mode);
    states_.push_back(std::move(copy));
    if (queue == QueueMode::PlayNow || queueReady(c))
        fadeIn(c, fadeLength, mode);
    else
        c.pending_ = true;
    return &c;
}

// Touches neither the other states nor current_. Going from 0.2 to 0.5 with a fade length of 1
// takes 0.3, since the rate is per unit of weight.
bool Animation::blend(std::string_view name, float targetWeight, float fadeLength) {
    AnimationState* s = state(name);
    if (!s) return false;
    if (!s->enabled) startState(*s);
    s->stopWhenFaded_ = false;
    targetWeight = mathf::clamp01(targetWeight);
    if (fadeLength > 0.0f) {
        s->fadeTarget_ = targetWeight;
        s->fadeRate_ = 1.0f / fadeLength;
        s->fading_ = true;
    } else {
        s->weight = targetWeight;
        s->fading_ = false;
    }
    return true;
}

void Animation::stop() {
    for (const auto& s : states_) {
        stopState(*s);
        // With pending_ cleared, waiting copies count as finished and the call below erases them.
        s->pending_ = false;
    }
    removeFinishedCopies();
}

// Queued copies carry their source's name, so they are stopped and dropped too.
void Animation::stop(std::string_view name) {
    for (const auto& s : states_)
        if (s->name_ == name) {
            stopState(*s);
            s->pending_ = false;
        }
    removeFinishedCopies();
}

void Animation::rewind() {
    for (const auto& s : states_)
        s->time = 0;
}

void Animation::rewind(std::string_view name) {
    for (const auto& s : states_)
        if (s->name_ == name) s->time = 0;
}

void Animation::sample() {
    if (!built_) build();
    evaluate();
}

// Weight is ignored: an enabled state at weight 0 still counts as playing.
bool Animation::isPlaying() const {
    for (const auto& s : states_)
        if (s->enabled && !s->pending_) return true;
    return false;
}

bool Animation::isPlaying(std::string_view name) const {
    for (const auto& s : states_)
        if (s->enabled && !s->pending_ && s->name_ == name) return true;
    return false;
}

AnimationState* Animation::state(std::string_view name) {
    if (!built_) build();
    for (const auto& s : states_)
        if (!s->queued_ && s->name_ == name) return s.get();
    return nullptr;
}

// Being const, it cannot build the states, so before the first build it finds nothing, and
// getClip() then returns null.
const AnimationState* Animation::state(std::string_view name) const {
    for (const auto& s : states_)
        if (!s->queued_ && s->name_ == name) return s.get();
    return nullptr;
}

AnimationHandle Animation::handle(std::string_view name) {
    if (!built_) build();
    for (uint32_t i = 0; i < states_.size(); ++i)
        if (!states_[i]->queued_ && states_[i]->name_ == name) return {i, states_[i]->serial_};
    return {};
}

// The index is only a shortcut; the serial decides. A handle whose state was removed matches no
// serial and gives nullptr.
AnimationState* Animation::state(AnimationHandle h) {
    if (!h) return nullptr;
    if (h.index < states_.size() && states_[h.index]->serial_ == h.serial) return states_[h.index].get();
    // Queued copies that went away moved it down the list.
    for (const auto& s : states_)
        if (s->serial_ == h.serial) return s.get();
    return nullptr;
}

// current_ still points at a state after it has stopped, hence the enabled test.
AnimationState* Animation::currentState() const {
    return current_ && current_->enabled ? current_ : nullptr;
}

AnimationClipRef Animation::getClip(std::string_view name) const {
    const AnimationState* s = state(name);
    return s ? s->clip_ : nullptr;
}

size_t Animation::clipCount() const {
    return static_cast<size_t>(
        std::count_if(states_.begin(), states_.end(), [](const auto& s) { return !s->queued_; }));
}

void Animation::addClip(const AnimationClipRef& c) {
    if (c) addClip(c, c->name);
}

void Animation::addClip(const AnimationClipRef& c, std::string name) {
    if (!c) return;
    if (!built_) build();
    // Replaces a state of the same name along with its queued copies, keeping names unique among
    // the ordinary states.
    removeClip(name);
    makeState(c, std::move(name));
}

// Erases queued copies of the name as well, so pointers obtained earlier to any of these states
// become invalid.
void Animation::removeClip(std::string_view name) {
    for (const auto& s : states_)
        if (s->name_ == name && current_ == s.get()) current_ = nullptr;
    std::erase_if(states_, [&](const std::unique_ptr<AnimationState>& s) { return s->name_ == name; });
}

// Overwrites the mode set on each state. Assigning the wrapMode field alone affects only states
// left at Default.
void Animation::setWrapMode(WrapMode m) {
    wrapMode = m;
    for (const auto& s : states_)
        s->wrapMode = m;
}

} // namespace brix
