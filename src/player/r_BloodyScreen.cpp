#include "player/r_BloodyScreen.h"

#include "platform/core/Engine.h"
#include "platform/ui/RawImage.h"

#include <algorithm>

namespace brix {

r_BloodyScreen* r_BloodyScreen::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

void r_BloodyScreen::awake() {
    Shared& s = engine().local<Shared>();
    if (r_BloodyScreen* older = s.instance.get(); older && older != this) engine().destroy(older);
    s.instance = this;
}

void r_BloodyScreen::update() {
    if (m_Alpha > 0.0f)
        m_Alpha -= time().deltaTime;
    else if (m_Alpha < 0.0f)
        m_Alpha = 0.0f;
    // The last step of a fade may pass below zero for a frame; the image never shows less than none.
    if (RawImage* img = m_BloodyScreen.get()) img->color.a = std::max(0.0f, m_Alpha);
}

} // namespace brix
