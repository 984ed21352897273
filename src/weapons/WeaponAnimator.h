// What the two weapon-model animation components share: the clip names of the idle, fire,
// take-in, take-out and run poses, the animation player on the model, and the run pose that
// follows the player's running unless a clip holds it. WeaponScript drives the one its weapon
// carries (WeaponAnimation, or SniperAnimation for a staged reload) through the operations
// below; nothing else calls them.
#pragma once

#include "platform/core/ComponentType.h"

#include <string>

namespace brix {

class Animation;

class WeaponAnimator : public Component {
public:
    std::string Idle = "Idle";
    std::string Shoot = "Fire";
    std::string TakeIn = "TakeIn";
    std::string TakeOut = "TakeOut";
    std::string Run = "Run";
    float FireAnimationSpeed = 1.0f;
    float TakeInOutSpeed = 1.0f;

    ComponentRef<Animation> anmt;
    bool isRunning = false;
    bool canUpdateRun = true;

    void awake() override;
    void start() override;
    void onEnable() override { canUpdateRun = true; }
    void onDisable() override { updateRunPending_ = false; }
    void update() override;

    virtual void Fire() = 0;
    virtual void Reloading(float reloadTime) = 0;
    virtual void takeIn() = 0;
    virtual void takeOut() = 0;
    // The player started or stopped running; the pose follows unless a clip holds it.
    void onRun(bool run);
    void UpdateRun();

    static void describe(ComponentType<WeaponAnimator>& t) {
        t.field("Idle", &WeaponAnimator::Idle)
            .field("Shoot", &WeaponAnimator::Shoot)
            .field("TakeIn", &WeaponAnimator::TakeIn)
            .field("TakeOut", &WeaponAnimator::TakeOut)
            .field("Run", &WeaponAnimator::Run)
            .field("FireAnimationSpeed", &WeaponAnimator::FireAnimationSpeed)
            .field("TakeInOutSpeed", &WeaponAnimator::TakeInOutSpeed);
    }

protected:
    // Rewinds the clip and plays it from its start at `speed`, play-once; false without it.
    bool playFromStart(const std::string& clip, float speed);
    // Length in seconds of a clip the player holds (0 without it).
    float clipLength(const std::string& clip) const;
    // Keeps the run pose where it is until `seconds` from now, then lets it follow again.
    void holdRunPose(float seconds);
    // Lets the run pose follow `seconds` from now (a later call replaces an earlier one).
    void scheduleUpdateRun(float seconds);

private:
    // The pending UpdateRun is a time the frame checks, not a routine: the holder selects its
    // first weapon while the player is still being made, before routines may start there.
    bool updateRunPending_ = false;
    double updateRunAt_ = 0.0;
};

} // namespace brix
