// A picture of the retained UI drawn from a sprite texture, tinted by `color`, optionally only
// partly filled (health bars, cooldowns). Shown while the component is enabled and its object
// active; game code sets the sprite, the tint and the fill.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class Image : public Component {
public:
    TextureRef sprite;
    Color color = Color::white();

    // Part of the picture shown, 0..1 (values outside are clamped; NaN is ignored).
    float fillAmount() const;
    void setFillAmount(float amount);

    static void describe(ComponentType<Image>& t) {
        t.field("sprite", &Image::sprite).field("color", &Image::color).field("fillAmount", &Image::fill_);
    }

private:
    float fill_ = 1.0f;
};

} // namespace brix
