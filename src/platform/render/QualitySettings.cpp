/*
 * Fetches the settings object held by the engine and changes its level, keeping the index within
 * names.
 */
#include "platform/render/QualitySettings.h"

#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"

namespace brix {

QualitySettings& QualitySettings::of(Engine& engine) {
    return engine.local<QualitySettings>();
}

void QualitySettings::setQualityLevel(int index, bool applyExpensiveChanges) {
    // With six names, 9 becomes 5 and -1 becomes 0; an empty list would give an upper bound of -1,
    // so it takes 0 directly.
    level = names.empty() ? 0 : mathf::clamp(index, 0, levelCount() - 1);
    expensiveChangesApplied = applyExpensiveChanges;
}

} // namespace brix
