// The clip records a bot's template carries (one per animation role: "Run", "React", "Reload",
// the walk and attack pools) and the draws both bot components make from them. Plain records,
// set up in the bot templates; the draws take the client's random source.
#pragma once

#include "platform/anim/AnimationClip.h"
#include "platform/core/Fields.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

class Animation;
class Random;

struct Clip {
    std::string name;                      // the role GetClip looks up
    AnimationClipRef animationClip;        // the clip the animation player plays
    WrapMode wrapMode = WrapMode::Default; // applied only by cross-fading bots
    float speed = 1.0f;                    // waits after the clip last its length / speed

    // The length a wait after this clip lasts (length / speed; 0 without a clip or a speed).
    float waitLength() const;
    // The clip's own length (0 without a clip).
    float length() const { return animationClip ? animationClip->length : 0.0f; }
    const std::string& clipName() const;

    static void describe(StructType<Clip>& t) { describeClip(t); }
    template <class S> static void describeClip(StructType<S>& t) {
        t.template field<std::string>("name", &S::name)
            .template field<AnimationClipRef>("animationClip", &S::animationClip)
            .template field<WrapMode>("wrapMode", &S::wrapMode)
            .template field<float>("speed", &S::speed);
    }
};

struct AttackClip : Clip {
    float secondsToDoAttack = 0.0f; // from the start of the attack animation to the hit or first shot

    static void describe(StructType<AttackClip>& t) {
        describeClip(t);
        t.field("secondsToDoAttack", &AttackClip::secondsToDoAttack);
    }
};

struct WalkClip : Clip {
    float walkSpeed = 0.0f; // the agent's speed while walking with this clip

    static void describe(StructType<WalkClip>& t) {
        describeClip(t);
        t.field("walkSpeed", &WalkClip::walkSpeed);
    }
};

namespace bots {

// An index in [0, count - 1): the last entry of a pool is never drawn, and a pool of one
// draws 0. The bots' sound and walk-clip choices draw this way.
int drawButLast(Random& random, size_t count);

// The "Attack" request: one draw sets `secondsToDoAttack` from its entry, a second,
// independent draw picks the entry returned. nullptr for an empty pool (nothing is drawn).
const AttackClip* drawAttack(Random& random, const std::vector<AttackClip>& pool, float& secondsToDoAttack);

// A walk (or run) clip: the chosen one, or one drawn with drawButLast and kept as chosen.
// nullptr for an empty pool with nothing chosen.
const WalkClip* chooseWalk(Random& random, const std::vector<WalkClip>& pool,
                           std::optional<WalkClip>& chosen);

// The first record named `id`, or nullptr.
const Clip* findClip(const std::vector<Clip>& clips, std::string_view id);

// Gives the animation player every clip the records name, so that a clip name played here or
// streamed from another client plays.
void holdClip(Animation& animation, const Clip& record);
template <class... Pools> void holdClips(Animation& animation, const Pools&... pools) {
    auto hold = [&animation](const auto& pool) {
        for (const Clip& record : pool)
            holdClip(animation, record);
    };
    (hold(pools), ...);
}

} // namespace bots
} // namespace brix
