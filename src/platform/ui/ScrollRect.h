// A scroll view of the retained UI (the server list, the chat). `content` is the object whose
// children are the scrolled items. The scroll position is normalized per axis, 0..1 (vertical:
// 0 = bottom, 1 = top), kept in range; a change of it notifies `onValueChanged` with the new
// (horizontal, vertical) position, the same position does not, and NaN is ignored.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/UiEvent.h"

namespace brix {

class ScrollRect : public Component {
public:
    ObjectRef content;
    bool horizontal = true;
    bool vertical = true;
    UiEvent<Vec2> onValueChanged;

    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float x);
    void setVerticalNormalizedPosition(float y);

    static void describe(ComponentType<ScrollRect>& t) {
        t.field("content", &ScrollRect::content)
            .field("horizontal", &ScrollRect::horizontal)
            .field("vertical", &ScrollRect::vertical)
            .field("horizontalNormalizedPosition", &ScrollRect::x_)
            .field("verticalNormalizedPosition", &ScrollRect::y_)
            .field("onValueChanged", &ScrollRect::onValueChanged);
    }

private:
    float x_ = 0.0f, y_ = 1.0f; // starts at the top left
};

} // namespace brix
