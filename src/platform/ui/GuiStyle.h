// How one kind of immediate-mode GUI element looks: font size, alignment, text colour, an
// optional background texture and a fixed size. Scene data sets styles as part of a GuiSkin or
// as a component field of their own (a name tag's text style, a crosshair's line style):
//   {"name": "title", "fontSize": 24, "alignment": "MiddleCenter", "textColor": [1, 1, 0],
//    "fixedHeight": 30}
// A fixed width or height above 0 replaces that side of the rectangle of every call drawn with
// the style. A font size of 0 means the font's own size.
#pragma once

#include "platform/core/Fields.h"
#include "platform/ui/TextAnchor.h"

#include <string>

namespace brix {

struct GuiStyle {
    std::string name;
    int fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color textColor = Color::white();
    TextureRef background;
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    bool wordWrap = false;
    bool richText = true;

    static GuiStyle named(std::string name, TextAnchor alignment = TextAnchor::UpperLeft) {
        GuiStyle s;
        s.name = std::move(name);
        s.alignment = alignment;
        return s;
    }

    // The rectangle a call with this style takes.
    Rect apply(Rect r) const {
        if (fixedWidth > 0.0f) r.width = fixedWidth;
        if (fixedHeight > 0.0f) r.height = fixedHeight;
        return r;
    }

    static void describe(StructType<GuiStyle>& t) {
        t.field("name", &GuiStyle::name)
            .field("fontSize", &GuiStyle::fontSize)
            .field("alignment", &GuiStyle::alignment)
            .field("textColor", &GuiStyle::textColor)
            .field("background", &GuiStyle::background)
            .field("fixedWidth", &GuiStyle::fixedWidth)
            .field("fixedHeight", &GuiStyle::fixedHeight)
            .field("wordWrap", &GuiStyle::wordWrap)
            .field("richText", &GuiStyle::richText);
    }
};

} // namespace brix
