// The place and size of a retained UI element in pixels (position of its top-left corner in its
// parent, width and height). No layout runs headless: game code reads the sizes the scene gives
// (how many chat lines fit a view) and a window front end places elements by them.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class UiRect : public Component {
public:
    Vec2 position;
    Vec2 size{100.0f, 30.0f};

    float width() const { return size.x; }
    float height() const { return size.y; }
    Rect rect() const { return {position.x, position.y, size.x, size.y}; }

    static void describe(ComponentType<UiRect>& t) {
        t.field("position", &UiRect::position).field("size", &UiRect::size);
    }
};

} // namespace brix
