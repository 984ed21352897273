/*
 * Clamps on write and again on read, since loading scene data fills fill_ directly.
 */
#include "platform/ui/Image.h"

#include <cmath>

namespace brix {

float Image::fillAmount() const {
    return mathf::clamp01(fill_);
}

void Image::setFillAmount(float amount) {
    if (std::isnan(amount)) return;
    fill_ = mathf::clamp01(amount);
}

} // namespace brix
