// A texture shown as it is in the retained UI (map previews, weapon icons, the lock of a locked
// room), tinted by `color`; `uvRect` picks the part of the texture shown (0..1 each way).
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class RawImage : public Component {
public:
    TextureRef texture;
    Color color = Color::white();
    Rect uvRect{0, 0, 1, 1};

    static void describe(ComponentType<RawImage>& t) {
        t.field("texture", &RawImage::texture)
            .field("color", &RawImage::color)
            .field("uvRect", &RawImage::uvRect);
    }
};

} // namespace brix
