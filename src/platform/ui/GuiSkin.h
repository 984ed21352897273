// A set of immediate-mode GUI styles that a component makes the active skin of its GUI pass
// (`Gui::setSkin`): the styles of labels, boxes and buttons plus named custom styles. Scene data
// writes a skin as a component field:
//   "guiSkin": {"name": "Menu", "font": "Blocky", "box": {"fontSize": 12},
//               "customStyles": [{"name": "title", "fontSize": 24}]}
#pragma once

#include "platform/ui/GuiStyle.h"

#include <string>
#include <string_view>
#include <vector>

namespace brix {

struct GuiSkin {
    std::string name = "default";
    std::string font;
    GuiStyle label = GuiStyle::named("label");
    GuiStyle box = GuiStyle::named("box", TextAnchor::UpperCenter);
    GuiStyle button = GuiStyle::named("button", TextAnchor::MiddleCenter);
    std::vector<GuiStyle> customStyles;

    // "label", "box", "button" or a custom style, by name ignoring ASCII case; nullptr if none.
    const GuiStyle* find(std::string_view styleName) const;
    GuiStyle* find(std::string_view styleName);

    static void describe(StructType<GuiSkin>& t) {
        t.field("name", &GuiSkin::name)
            .field("font", &GuiSkin::font)
            .field("label", &GuiSkin::label)
            .field("box", &GuiSkin::box)
            .field("button", &GuiSkin::button)
            .field("customStyles", &GuiSkin::customStyles);
    }
};

} // namespace brix
