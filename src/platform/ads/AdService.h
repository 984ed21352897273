// The advertising service as the game sees it, in a stand-in form: it records every request
// (initialise, consent, interstitial, rewarded video, banner) and completes the pending
// callbacks only when told to (by a test, the match runner, or a window front end's button).
// One per client program: AdService::of(engine).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace brix {

class Engine;

class AdService {
public:
    static AdService& of(Engine& e);

    void initialize() { ++initializeCount_; }
    int initializeCount() const { return initializeCount_; }
    bool isInitialized() const { return initializeCount_ > 0; }

    void setUserConsent(bool yes) {
        consent_ = yes;
        consentRecorded_ = true;
    }
    bool consentRecorded() const { return consentRecorded_; }
    bool userConsent() const { return consent_; }

    // The callback receives the advertiser whose advert was closed.
    void showInterstitial(std::function<void(const std::string&)> closed);
    // The callback receives whether the video was watched to the end.
    void showRewardedVideo(std::function<void(bool)> completed);
    void showBanner() {
        bannerShown_ = true;
        ++bannerRequests_;
    }
    void hideBanner() { bannerShown_ = false; }
    bool isBannerAvailable() const { return bannerAvailable; }
    bool bannerShown() const { return bannerShown_; }
    int bannerRequests() const { return bannerRequests_; }

    bool debug = false;
    bool bannerAvailable = true;

    // Completing what is pending, oldest first. Each returns false when nothing was pending.
    size_t pendingRewarded() const { return rewarded_.size(); }
    size_t pendingInterstitials() const { return interstitials_.size(); }
    bool completeRewarded(bool watchedToTheEnd);
    bool closeInterstitial(const std::string& advertiser = "stand-in");

private:
    int initializeCount_ = 0;
    bool consent_ = false, consentRecorded_ = false;
    bool bannerShown_ = false;
    int bannerRequests_ = 0;
    std::vector<std::function<void(bool)>> rewarded_;
    std::vector<std::function<void(const std::string&)>> interstitials_;
};

} // namespace brix
