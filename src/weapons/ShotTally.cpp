/*
 * The struck list serves one frame number: the first hit of another frame empties it, and its
 * pointers are only compared, never followed.
 */
#include "weapons/ShotTally.h"

#include "platform/core/Engine.h"

#include <algorithm>

namespace brix::weapons {

ShotTally& ShotTally::of(Engine& e) {
    return e.local<ShotTally>();
}

void ShotTally::hit(const GameObject& body, int64_t frame) {
    if (frame != frame_) {
        frame_ = frame;
        struck_.clear();
    }
    if (std::find(struck_.begin(), struck_.end(), &body) != struck_.end()) return;
    struck_.push_back(&body);
    ++hits_;
}

} // namespace brix::weapons
