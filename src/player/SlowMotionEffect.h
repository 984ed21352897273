// Slow motion on the Q key: toggles the time scale between `slowTimeTo` and 1, with a shorter
// physics step while slow (0.005 s instead of 0.02 s) and every audio source of the scene
// pitched down to match. Each GUI pass shows "Slow Mo: True" or "Slow Mo: False" top right.
// Ignored while time stands still (a paused game).
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/GuiSkin.h"

#include <vector>

namespace brix {

class AudioSource;

class SlowMotionEffect : public Component {
public:
    bool slowMotion = false;
    GuiSkin guiSkin;
    float slowTimeTo = 0.5f;
    std::vector<ComponentRef<AudioSource>> audios; // the scene's sources at the last toggle

    static constexpr float kSlowFixedStep = 0.005f;
    static constexpr float kNormalFixedStep = 0.02f;

    void update() override;
    void onGUI() override;

    static void describe(ComponentType<SlowMotionEffect>& t) {
        t.field("guiSkin", &SlowMotionEffect::guiSkin).field("slowTimeTo", &SlowMotionEffect::slowTimeTo);
    }

private:
    void apply();
};

} // namespace brix
