// Timed pieces of a bot's attack that both bot components run: each is started by the bot that
// owns it (and dies with it) and works on that bot's attack flag.
#pragma once

#include "platform/core/Routine.h"

#include <functional>

namespace brix::bots {

// Every secs/30 seconds until `secs` have accumulated (about 30 checks; none when secs <= 0),
// clears *attacking whenever `holds` says the attack no longer holds (its target left the reach).
Routine cancelOutOfReach(float secs, std::function<bool()> holds, bool* attacking);
// Clears *attacking once `seconds` have passed: the attack's end.
Routine endAttackAfter(float seconds, bool* attacking);

} // namespace brix::bots
