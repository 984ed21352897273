// Places the retained widgets of one client program on its screen, once a frame, and turns them
// into paint commands and the regions a pointer can hit. No GL here: the painter draws the
// commands, the pointer acts on the regions, and tests read both without a display.
//
// Scene data gives most widgets no place, so the layout follows a few rules:
//   - Sizes and places are in pixels of a 1280 x 720 screen, scaled to the real one (places per
//     axis, sizes and fonts by the smaller factor).
//   - An object with a UiRect sits at its position in its parent with its size. An object placed
//     by its transform (a non-zero local x or y, the HUD's way) sits there; a text placed so is
//     anchored by its alignment (a centred text is centred on its place). Once one child of an
//     object is placed either way, all its children are, and the others sit at the parent's place.
//   - Otherwise the children flow: in a row when the parent shows nothing itself and holds two to
//     four leaves (a stepper: "<", value, ">"), else in a column that wraps into a new column at
//     the bottom of the screen. A scroll view's content is always a column, clipped to the view
//     and moved by its scroll position. A root's flow starts at a margin from the top left.
//   - A widget's own size comes from its content: text as measured, buttons around their label,
//     fields, sliders and scroll views of a standard size, pictures of their texture's size.
//   - A button's, toggle's or field's label is its own Text or a childless child holding only a
//     Text; labels are painted inside their widget, not placed on their own.
//   - Only enabled widgets on active objects count; an open drop-down list is painted over all.
#pragma once

#include "platform/core/Handles.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/ui/TextAnchor.h"

#include <optional>
#include <string_view>
#include <vector>

namespace brix {
class Engine;
class GameObject;
class Component;
} // namespace brix

namespace brix::window {

// Sizes of text as the painter will draw it (rich-text tags take no room).
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual Vec2 measure(std::string_view text, float pixelSize) const = 0;
};

enum class PaintKind : uint8_t { Fill, Outline, Text, PushClip, PopClip };

struct UiPaint {
    PaintKind kind = PaintKind::Fill;
    Rect rect;
    Color color;
    std::string_view text; // valid until game code runs again: paint in the same frame
    float size = 14;       // font pixels
    TextAnchor align = TextAnchor::UpperLeft;
};

enum class HitKind : uint8_t { Button, Toggle, Field, Slider, Dropdown, DropdownOption, Scroll };

struct UiHit {
    HitKind kind = HitKind::Button;
    Rect rect;
    Rect clip;               // the region it can be hit in (its scroll view's, else the screen)
    ComponentRefBase widget; // the Button, Toggle, InputField, Slider, Dropdown or ScrollRect
    int option = -1;         // DropdownOption: the option's index
    float overflow = 0;      // Scroll: content height beyond the view, pixels
};

class UiLayout {
public:
    explicit UiLayout(const TextMetrics& metrics) : metrics_(&metrics) {}

    // Lays out the engine's scene for a screen of `screen` pixels; `pointer` is where the
    // pointer is (buttons under it are lit).
    void build(Engine& engine, Vec2 screen, Vec2 pointer);

    // In painting order: later commands paint over earlier ones.
    const std::vector<UiPaint>& paints() const { return paints_; }
    // In painting order: the last region under a point is the one on top.
    const std::vector<UiHit>& hits() const { return hits_; }
    // The topmost region under `p`, if any.
    const UiHit* hitAt(Vec2 p) const;
    // Where the widget was laid out in the last frame (tests aim their pointer by this).
    std::optional<Rect> rectOf(const Component* widget) const;

    // Pixels of a 1280 x 720 screen in the current one, for sizes.
    float scale() const { return s_; }

private:
    struct Widgets;
    enum class Flow { Positioned, Column, Row };

    Vec2 place(GameObject& o, Vec2 at, bool anchored, bool root, Rect clip);
    Vec2 placeChildren(GameObject& o, const Widgets& w, Vec2 own, Vec2 at, bool root, Rect clip);
    Vec2 placeScrollContent(GameObject& content, Rect view, Rect clip, float position, float& overflow);
    Flow flowOf(const GameObject& o, const Widgets& w) const;
    Vec2 ownSize(const GameObject& o, const Widgets& w) const;
    void paintOwn(const GameObject& o, const Widgets& w, Rect r, Rect clip);
    void shift(size_t paintFrom, size_t hitFrom, Vec2 by);
    void addHit(HitKind k, Rect r, Rect clip, Component* widget, int option = -1, float overflow = 0);
    void text(Rect r, std::string_view t, Color c, float size, TextAnchor a, std::vector<UiPaint>& to);

    const TextMetrics* metrics_;
    std::vector<UiPaint> paints_, overlay_;
    std::vector<UiHit> hits_, overlayHits_;
    Vec2 screen_, pointer_;
    float s_ = 1, sx_ = 1, sy_ = 1;
};

} // namespace brix::window
