// What the two paying reward-video components share (r_XPRewarded grants XP,
// r_RankUPRewardController a rank): they ask the advertising service for a rewarded video, and
// when it ends they log the outcome and grant their reward. The completion needs the engine
// only, so it is safe after the component is gone (a video may end after the scene changed).
#pragma once

namespace brix {

class Engine;

namespace rewards {

// A reward: grants it (or not, by its own rule) and says whether it did.
using Grant = bool (*)(Engine&);

// Asks for a rewarded video whose end runs completeVideo with `grant`.
void showVideo(Engine& e, Grant grant);
// Not completed: logs "Ad skipped -> no reward for you" and grants nothing. Completed: logs
// "Give reward" and grants.
void completeVideo(Engine& e, bool completed, Grant grant);

} // namespace rewards
} // namespace brix
