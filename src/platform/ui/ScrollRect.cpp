/*
 * Routes the single-axis setters through setNormalizedPosition, which raises at most one event per
 * call. Loaded coordinates may lie outside 0..1, so old and new positions are compared as clamped
 * readings, not as stored values.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

namespace brix {

Vec2 ScrollRect::normalizedPosition() const {
    return {mathf::clamp01(x_), mathf::clamp01(y_)};
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
    Vec2 before = normalizedPosition();
    if (!std::isnan(p.x)) x_ = mathf::clamp01(p.x);
    if (!std::isnan(p.y)) y_ = mathf::clamp01(p.y);
    Vec2 now = normalizedPosition();
    if (now != before) onValueChanged.invoke(*this, now);
}

void ScrollRect::setHorizontalNormalizedPosition(float x) {
    setNormalizedPosition({x, y_});
}

void ScrollRect::setVerticalNormalizedPosition(float y) {
    setNormalizedPosition({x_, y});
}

} // namespace brix
