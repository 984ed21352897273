/*
 * A press of Q flips one flag, and apply() derives audio pitch, time scale and physics step from
 * it, so the three change together. The label in onGUI() reads the same flag.
 */
#include "player/SlowMotionEffect.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"

namespace brix {

void SlowMotionEffect::update() {
    // apply() writes a time scale of its own, so a toggle during a pause would set the game
    // running again.
    if (time().timeScale < 0.01f) return;
    if (!input().getKeyDown(Key::Q)) return;
    slowMotion = !slowMotion;
    apply();
}

void SlowMotionEffect::apply() {
    // Sources come and go with the scene: they are gathered again at each toggle.
    audios.clear();
    for (AudioSource* s : engine().findObjectsOfType<AudioSource>(true))
        audios.emplace_back(s);
    const float pitch = slowMotion ? slowTimeTo : 1.0f;
    for (const auto& s : audios)
        if (s) s->pitch = pitch;
    Time& t = engine().time();
    t.timeScale = slowMotion ? slowTimeTo : 1.0f;
    // With slowTimeTo at 0.5, switching on gives scale 0.5 and step 0.005; switching off writes 1
    // and 0.02, not whatever stood there before.
    t.fixedDeltaTime = slowMotion ? kSlowFixedStep : kNormalFixedStep;
}

void SlowMotionEffect::onGUI() {
    Gui& gui = Gui::of(engine());
    gui.setSkin(guiSkin);
    gui.setColor(Color::white().withAlpha(0.8f));
    const float w = static_cast<float>(Screen::of(engine()).width());
    gui.box({w - 205.0f, 60.0f, 200.0f, 30.0f}, slowMotion ? "Slow Mo: True" : "Slow Mo: False");
}

} // namespace brix
