// Helpers of the window layer's tests: text metrics that need no font, and widget builders.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"
#include "platform/window/UiLayout.h"

#include <string>

namespace brix::test {

// Every character half as wide as the text is high.
class FixedMetrics final : public window::TextMetrics {
public:
    Vec2 measure(std::string_view text, float size) const override {
        return {0.5f * size * static_cast<float>(utf8::length(text)), size};
    }
};

inline Text* text(GameObject& o, std::string t, int size, TextAnchor a = TextAnchor::UpperLeft) {
    Text* x = o.addComponent<Text>();
    x->text = std::move(t);
    x->fontSize = size;
    x->alignment = a;
    return x;
}

inline Button* button(GameObject& o, std::string label) {
    Button* b = o.addComponent<Button>();
    text(o, std::move(label), 14);
    return b;
}

} // namespace brix::test
