/*
 * Ends a bot's attack on a timer through a pointer to its flag, which must outlive the routine.
 */
#include "bots/BotRoutines.h"

namespace brix::bots {

Routine cancelOutOfReach(float secs, std::function<bool()> holds, bool* attacking) {
    if (!(secs > 0.0f)) co_return;
    const float step = secs / 30.0f;
    // With secs at 3 the step is 0.1, and the reach is tested after each step.
    for (float waited = 0.0f; waited < secs; waited += step) {
        co_await wait(step);
        if (!holds()) *attacking = false;
    }
}

Routine endAttackAfter(float seconds, bool* attacking) {
    co_await wait(seconds);
    *attacking = false;
}

} // namespace brix::bots
