// One recorded call of an immediate-mode GUI pass: what was drawn, where, with which text or
// texture, tint, depth and style. Tests read these; a window front end draws them (back to
// front: higher depth first, then in call order).
#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/ui/TextAnchor.h"

#include <string>

namespace brix {

enum class GuiKind { Label, Box, Button, Texture };

const char* guiKindName(GuiKind k);

struct GuiEntry {
    GuiKind kind = GuiKind::Label;
    Rect rect;                    // screen pixels, top-left origin, after areas and fixed style sizes
    std::string text;             // empty for textures
    std::string texture;          // texture name (drawTexture, or the style's background); empty if none
    TextureRef image;             // that texture itself, for a window to draw
    Color color = Color::white(); // the GUI tint when the call was made
    int depth = 0;                // lower draws on top
    std::string style;            // style name; empty for textures
    int fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color textColor = Color::white(); // the style's text colour (before the tint)
    bool enabled = true;              // controls react only while the GUI is enabled
    bool clicked = false;             // a button that returned true
};

} // namespace brix
