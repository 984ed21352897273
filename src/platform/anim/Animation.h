// A clip-based animation player on a scene object (a body model, a weapon, a bot). It holds
// one AnimationState per clip, by clip name, and plays them: play, cross-fade, queued
// cross-fade, blend, stop, rewind; per-state speed, weight, time, layer, wrap mode and mixing
// transforms. Headless it keeps the clip state and timing, and it writes the blended pose
// (local rotations and positions of the bones the clips name) to the transforms, so a window
// can draw the body and the head-look can bend it.
//
// Frame step: the player advances in its update, on scaled time, and writes the pose there;
// states started from other updates take effect from the next frame. Components that adjust
// the pose (the head-look) do so in lateUpdate, after every player has written it.
//
// Within one update: 1. times advance (a play-once state that reaches its end is sampled at
// its end and stops after this frame's pose); 2. queued states whose turn has come start;
// 3. weights move toward their fade targets (a state faded out to 0 stops); 4. the pose is
// blended and written; 5. finished states stop, finished queued copies go away.
//
// Blending, per bone channel: layers from the highest down; a layer's states share what the
// layers above left (scaled down when their weights add up to more than 1), and what no layer
// takes goes to the bone's rest pose (its pose when the player first bound it). A bone that no
// playing state moves keeps whatever pose it has.
#pragma once

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationState.h"
#include "platform/core/ComponentType.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

enum class PlayMode { StopSameLayer, StopAll };
// CompleteOthers: start when the states playing on the layer are within the fade of their end.
// PlayNow: start at once.
enum class QueueMode { CompleteOthers, PlayNow };

class Animation : public Component {
public:
    static constexpr float kDefaultFade = 0.3f;

    AnimationClipRef clip;                 // the default clip (played by play() and automatically)
    std::vector<AnimationClipRef> clips;   // every clip the player holds (the default one joins them)
    bool playAutomatically = true;         // play the default clip when enabled, if nothing plays
    WrapMode wrapMode = WrapMode::Default; // for states whose own mode is Default

    Animation();
    ~Animation() override;

    void awake() override;
    void onEnable() override;
    void update() override;

    // Each returns false (or nullptr) and does nothing when the player has no such clip. What
    // is called every frame takes a handle (handle(name), taken once) instead of a name.
    bool play(PlayMode mode = PlayMode::StopSameLayer); // the default clip
    bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    bool play(AnimationHandle h, PlayMode mode = PlayMode::StopSameLayer);
    // Fades the state in over fadeLength seconds and the others (on its layer, or all) out;
    // a state already playing keeps its time.
    bool crossFade(std::string_view name, float fadeLength = kDefaultFade,
                   PlayMode mode = PlayMode::StopSameLayer);
    bool crossFade(AnimationHandle h, float fadeLength = kDefaultFade, PlayMode mode = PlayMode::StopSameLayer);
    // A copy of the state that cross-fades in after the states playing on its layer; the copy
    // is returned so its speed can be set. It goes away when it has played.
    AnimationState* crossFadeQueued(std::string_view name, float fadeLength = kDefaultFade,
                                    QueueMode queue = QueueMode::CompleteOthers,
                                    PlayMode mode = PlayMode::StopSameLayer);
    AnimationState* playQueued(std::string_view name, QueueMode queue = QueueMode::CompleteOthers,
                               PlayMode mode = PlayMode::StopSameLayer) {
        return crossFadeQueued(name, 0.0f, queue, mode);
    }
    // Moves one state's weight toward targetWeight over fadeLength, leaving the others alone.
    bool blend(std::string_view name, float targetWeight = 1.0f, float fadeLength = kDefaultFade);
    void stop();                      // every state, and the queue
    void stop(std::string_view name); // the state and its queued copies
    void rewind();
    void rewind(std::string_view name);
    // Writes the pose of the current times without advancing them.
    void sample();

    bool isPlaying() const;
    bool isPlaying(std::string_view name) const; // the state or a started queued copy
    AnimationState* state(std::string_view name);
    const AnimationState* state(std::string_view name) const;
    AnimationState* operator[](std::string_view name) { return state(name); }
    // The state's handle; empty when there is no such clip.
    AnimationHandle handle(std::string_view name);
    AnimationState* state(AnimationHandle h);
    // The state last started by a play or a cross-fade, while it plays; nullptr otherwise.
    AnimationState* currentState() const;

    AnimationClipRef getClip(std::string_view name) const;
    size_t clipCount() const;
    // A clip under its own name or another; a clip of the same name is replaced.
    void addClip(const AnimationClipRef& c);
    void addClip(const AnimationClipRef& c, std::string name);
    void removeClip(std::string_view name);
    // Sets the player's wrap mode and every state's.
    void setWrapMode(WrapMode m);

    // Advances by dt seconds (update calls it with the frame's scaled time).
    void step(float dt);

    static void describe(ComponentType<Animation>& t);

private:
    friend class AnimationState;

    // One channel (rotation or position) of one bone that some clip moves.
    struct Channel {
        ObjectRef bone;
        bool rotation = true;
        Quat restRotation;
        Vec3 restPosition;
        // Per-frame blend sums.
        float qx = 0, qy = 0, qz = 0, qw = 0;
        Vec3 position;
        float total = 0, remaining = 1, layerSum = 0;
    };

    void build();
    AnimationState& makeState(const AnimationClipRef& c, std::string name);
    void bind(AnimationState& s);
    void applyMixing(AnimationState& s);
    uint32_t channelFor(GameObject& bone, bool rotation);
    WrapMode effectiveWrap(const AnimationState& s) const;
    void startState(AnimationState& s);
    bool playState(AnimationState& s, PlayMode mode);
    void fadeIn(AnimationState& s, float fadeLength, PlayMode mode);
    void stopState(AnimationState& s);
    bool queueReady(const AnimationState& s) const;
    void removeFinishedCopies();
    void sortByLayer();
    void evaluate();

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<uint32_t> order_; // states_ by layer, highest first (rebuilt each evaluation)
    std::vector<Channel> channels_;
    AnimationState* current_ = nullptr;
    uint32_t nextSerial_ = 1;
    bool built_ = false;
};

} // namespace brix
