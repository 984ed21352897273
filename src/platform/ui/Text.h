// A text element of the retained UI (labels, score lines, chat lines). Game code writes `text`;
// tests and a window front end read it. Any content is allowed: the text is shown as given
// (rich-text tags included) and never parsed here.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/TextAnchor.h"

#include <string>

namespace brix {

class Text : public Component {
public:
    std::string text;
    Color color = Color::white();
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    static void describe(ComponentType<Text>& t) {
        t.field("text", &Text::text)
            .field("color", &Text::color)
            .field("fontSize", &Text::fontSize)
            .field("alignment", &Text::alignment);
    }
};

} // namespace brix
