/*
 * Keeps two first-in, first-out queues of callbacks, one for interstitials and one for rewarded
 * videos; showing appends, completing or closing runs the oldest.
 */
#include "platform/ads/AdService.h"

#include "platform/core/Engine.h"

namespace brix {

AdService& AdService::of(Engine& e) {
    return e.local<AdService>();
}

void AdService::showInterstitial(std::function<void(const std::string&)> closed) {
    interstitials_.push_back(std::move(closed));
}

void AdService::showRewardedVideo(std::function<void(bool)> completed) {
    rewarded_.push_back(std::move(completed));
}

bool AdService::completeRewarded(bool watchedToTheEnd) {
    if (rewarded_.empty()) return false;
    // Taken out of the queue before it runs, because a callback that queues another video can
    // reallocate the vector.
    auto cb = std::move(rewarded_.front());
    rewarded_.erase(rewarded_.begin());
    // The callback may ask for another video: it is queued behind, not lost.
    if (cb) cb(watchedToTheEnd);
    return true;
}

bool AdService::closeInterstitial(const std::string& advertiser) {
    if (interstitials_.empty()) return false;
    auto cb = std::move(interstitials_.front());
    interstitials_.erase(interstitials_.begin());
    if (cb) cb(advertiser);
    return true;
}

} // namespace brix
