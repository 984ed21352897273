/*
 * Looks up its text once on waking, then rewrites it every frame, so rank changes show unprompted.
 */
#include "progression/ShowLevel.h"

#include "platform/core/Engine.h"
#include "progression/RankRange.h"

namespace brix {

void ShowLevel::awake() {
    txt = getComponent<Text>();
}

void ShowLevel::update() {
    if (Text* t = txt.get()) t->text = prefix + std::to_string(storedRank(engine())) + sufix;
}

} // namespace brix
