// The animations of an ordinary first-person weapon model: fire, reload, take-in, take-out and
// the idle/run pose, plus a shell thrown from the ejection port per fire animation. After a
// reload or a take-in/take-out the run pose waits until the clip has ended.
#pragma once

#include "weapons/WeaponAnimator.h"

namespace brix {

class WeaponAnimation : public WeaponAnimator {
public:
    std::string Reload = "Reload";
    bool canEject = false;
    ObjectRef ejectionPort;
    TemplateRef shellTemplate;

    void Fire() override;
    void Reloading(float reloadTime) override;
    void takeIn() override;
    void takeOut() override;

    static void describe(ComponentType<WeaponAnimation>& t) {
        t.base<WeaponAnimator>()
            .field("Reload", &WeaponAnimation::Reload)
            .field("canEject", &WeaponAnimation::canEject)
            .field("ejectionPort", &WeaponAnimation::ejectionPort)
            .field("shellTemplate", &WeaponAnimation::shellTemplate);
    }
};

} // namespace brix
