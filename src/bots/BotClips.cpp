/*
 * Draws and looks up the bots' clip records and hands their clips to the animation player. An
 * attack is drawn afresh on each request, while a walk, once drawn, is kept in the caller's
 * `chosen`. The pointers returned point into the caller's vector or optional, so they last only
 * while that storage is left unchanged.
 */
#include "bots/BotClips.h"

#include "platform/anim/Animation.h"
#include "platform/core/Random.h"

namespace brix {

float Clip::waitLength() const {
    return speed != 0.0f ? length() / speed : 0.0f;
}

const std::string& Clip::clipName() const {
    static const std::string none;
    return animationClip ? animationClip->name : none;
}

namespace bots {

int drawButLast(Random& random, size_t count) {
    // With a count of 4 the bounds are 0 and 3, so 0, 1 or 2 comes up.
    return random.range(0, static_cast<int>(count) - 1);
}

const AttackClip* drawAttack(Random& random, const std::vector<AttackClip>& pool, float& secondsToDoAttack) {
    if (pool.empty()) return nullptr;
    int n = static_cast<int>(pool.size());
    secondsToDoAttack = pool[size_t(random.range(0, n))].secondsToDoAttack;
    return &pool[size_t(random.range(0, n))];
}

const WalkClip* chooseWalk(Random& random, const std::vector<WalkClip>& pool,
                           std::optional<WalkClip>& chosen) {
    if (chosen) return &*chosen;
    if (pool.empty()) return nullptr;
    chosen = pool[size_t(drawButLast(random, pool.size()))];
    return &*chosen;
}

const Clip* findClip(const std::vector<Clip>& clips, std::string_view id) {
    for (const Clip& c : clips)
        if (c.name == id) return &c;
    return nullptr;
}

void holdClip(Animation& animation, const Clip& record) {
    // The test is by clip name, so records that share a clip add it once.
    if (record.animationClip && !animation.getClip(record.animationClip->name))
        animation.addClip(record.animationClip);
}

} // namespace bots
} // namespace brix
