// The animations of a sniper weapon model: a staged reload (begin, a middle repeated
// `ReloadMiddleRepeat` times, end) fitted into the reload time, fire, take-in and take-out.
// No shell, and take-in/take-out do not hold the run pose.
#pragma once

#include "weapons/WeaponAnimator.h"

namespace brix {

class SniperAnimation : public WeaponAnimator {
public:
    std::string ReloadBegin = "Reload_1_3";
    std::string ReloadMiddle = "Reload_2_3";
    std::string ReloadEnd = "Reload_3_3";
    float ReloadMiddleRepeat = 4.0f;

    void start() override;
    void Fire() override;
    void Reloading(float reloadTime) override;
    void takeIn() override;
    void takeOut() override;

    static void describe(ComponentType<SniperAnimation>& t) {
        t.base<WeaponAnimator>()
            .field("ReloadBegin", &SniperAnimation::ReloadBegin)
            .field("ReloadMiddle", &SniperAnimation::ReloadMiddle)
            .field("ReloadEnd", &SniperAnimation::ReloadEnd)
            .field("ReloadMiddleRepeat", &SniperAnimation::ReloadMiddleRepeat);
    }
};

} // namespace brix
