// The bots' target scans over the registry of living players. They walk the list in order and
// keep the first improvement, not the nearest player: the scan stops at the first entry that
// is strictly closer than what it holds. Missing entries (players destroyed since they were
// listed) take part as the rules say.
#pragma once

#include "platform/core/Handles.h"
#include "platform/math/Vec3.h"

#include <vector>

namespace brix::bots {

// Idle form: `best` starts empty; an existing entry strictly closer than an existing `best`
// becomes `best` and ends the scan; in every other case (the entry is missing, or there is no
// `best` yet) the entry becomes `best`, missing or not.
ObjectRef idleScan(const std::vector<ObjectRef>& players, Vec3 from);

// Attack form: an existing entry strictly closer than an existing `current` replaces it and
// ends the scan (`switched` is then true); while `current` is missing each entry takes its
// place and the scan goes on.
ObjectRef attackScan(const std::vector<ObjectRef>& players, Vec3 from, ObjectRef current, bool& switched);

// The retarget pass: the first existing entry strictly closer than an existing `current`; none
// when there is none (or no `current`).
ObjectRef firstCloser(const std::vector<ObjectRef>& players, Vec3 from, const ObjectRef& current);

} // namespace brix::bots
