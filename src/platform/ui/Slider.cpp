/*
 * Fits the stored value to the current limits on every read, so the order in which data fills the
 * fields does not matter. The notifying setters note the fitted value, alter one field, then let
 * changed store the new fitted value and compare.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace brix {

float Slider::fit(float v) const {
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    if (std::isnan(v)) v = lo;
    v = mathf::clamp(v, lo, hi);
    if (whole_) {
        float r = std::round(v);
        // Rounding can leave the range: in 0.4..2.6, 0.4 rounds to 0 and becomes 1, while 2.6
        // rounds to 3 and becomes 2.
        if (r < lo) r = std::ceil(lo);
        if (r > hi) r = std::floor(hi);
        if (r >= lo && r <= hi) v = r; // a range without a whole number keeps the clamped value
    }
    return v;
}

void Slider::changed(float before, bool notify) {
    // Storing the fitted value makes narrowing permanent: 8 under a maximum lowered to 5 stays 5
    // when the maximum returns to 10.
    value_ = value();
    if (notify && value_ != before) onValueChanged.invoke(*this, value_);
}

void Slider::setValue(float v) {
    if (std::isnan(v)) return;
    float before = value();
    value_ = v;
    changed(before, true);
}

void Slider::setValueWithoutNotify(float v) {
    if (std::isnan(v)) return;
    value_ = fit(v);
}

bool Slider::setValueFromUser(float v) {
    if (!isInteractable()) return false;
    setValue(v);
    return true;
}

void Slider::setMinValue(float v) {
    if (!std::isfinite(v) || v == min_) return;
    float before = value();
    min_ = v;
    changed(before, true);
}

void Slider::setMaxValue(float v) {
    if (!std::isfinite(v) || v == max_) return;
    float before = value();
    max_ = v;
    changed(before, true);
}

void Slider::setWholeNumbers(bool on) {
    if (on == whole_) return;
    float before = value();
    whole_ = on;
    changed(before, true);
}

float Slider::normalizedValue() const {
    return mathf::inverseLerp(min_, max_, value());
}

void Slider::setNormalizedValue(float t) {
    if (std::isnan(t)) return;
    setValue(mathf::lerp(min_, max_, t));
}

} // namespace brix
