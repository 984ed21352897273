/*
 * Turns a tree of game objects into flat lists of paint commands and hit regions, rebuilt from
 * nothing on each build. For each active object, place sorts its enabled widgets into a Widgets
 * record, measures them with ownSize, emits them with paintOwn, then recurses into the children
 * and returns how much room the whole took. A child's size is known only after it has been
 * emitted, so wrapping and scrolling move commands already in the lists, found by their index.
 * Drop-down rows collect in separate overlay lists that are appended last. paintOwn and the
 * placing methods read the scales and pointer that build sets first.
 */
#include "platform/window/UiLayout.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Utf8.h"

#include <algorithm>

namespace brix::window {

namespace {

// The look of the widgets the scene does not style itself.
constexpr Color kButton{0.23f, 0.27f, 0.34f, 0.95f};
constexpr Color kButtonLit{0.32f, 0.38f, 0.48f, 0.95f};
constexpr Color kBorder{0.45f, 0.5f, 0.6f, 1};
constexpr Color kAccent{0.95f, 0.75f, 0.2f, 1};
constexpr Color kField{0.07f, 0.08f, 0.11f, 0.95f};
constexpr Color kHint{0.55f, 0.57f, 0.62f, 1};
constexpr Color kView{0, 0, 0, 0.25f};

// In pixels of the 1280 x 720 screen, so each use multiplies them by the scale.
constexpr float kGap = 6, kMargin = 20;

// Tints one colour by another, alpha included: white leaves the other as it is, and half alpha on
// both gives a quarter.
Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Rectangles that do not meet give a size of zero, never a negative one: spans 0 to 100 and 150 to
// 200 give x0 = 150, x1 = 100 and so width 0.
Rect intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Matches the exact type only, by the address of its type info. A component of a class derived
// from T gives null here, so it would not count as that widget.
template <class T> T* as(Component& c) {
    return &c.type() == &typeInfo<T>() ? static_cast<T*>(&c) : nullptr;
}

// A childless object whose only widget is a Text: the label of the control it sits in.
Text* labelText(const GameObject& o) {
    // One active child is enough to make the object more than a label; it is then laid out as a
    // child of its own.
    for (const auto& ch : o.children())
        if (ch->activeInHierarchy()) return nullptr;
    Text* text = nullptr;
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (Text* t = as<Text>(*c))
            text = t;
        else if (!as<UiRect>(*c) &&
                 (as<Image>(*c) || as<RawImage>(*c) || as<Button>(*c) || as<Toggle>(*c) || as<Slider>(*c) ||
                  as<Dropdown>(*c) || as<InputField>(*c) || as<ScrollRect>(*c)))
            return nullptr;
    }
    return text;
}

} // namespace

// What one object carries, sorted by kind for the length of one place call. The pointers are
// borrowed from the object's components. If an object has two enabled widgets of a kind, the later
// one wins.
struct UiLayout::Widgets {
    Text* text = nullptr;
    Image* image = nullptr;
    RawImage* raw = nullptr;
    Button* button = nullptr;
    Toggle* toggle = nullptr;
    Slider* slider = nullptr;
    Dropdown* dropdown = nullptr;
    InputField* field = nullptr;
    ScrollRect* scroll = nullptr;
    UiRect* rect = nullptr;
    Text* label = nullptr; // of a button or toggle

    // Sliders and scroll views are left out on purpose of the label rule: a Text child of theirs
    // is placed as an ordinary child.
    bool control() const { return button || toggle || field || dropdown; }
    // A UiRect alone shows nothing; it gives a place and a size only.
    bool shows() const { return text || image || raw || control() || slider || scroll; }

    explicit Widgets(const GameObject& o) {
        for (const auto& c : o.components()) {
            if (!c->isActiveAndEnabled()) continue;
            Component& k = *c;
            if (Text* t = as<Text>(k))
                text = t;
            else if (Image* i = as<Image>(k))
                image = i;
            else if (RawImage* r = as<RawImage>(k))
                raw = r;
            else if (Button* b = as<Button>(k))
                button = b;
            else if (Toggle* g = as<Toggle>(k))
                toggle = g;
            else if (Slider* s = as<Slider>(k))
                slider = s;
            else if (Dropdown* d = as<Dropdown>(k))
                dropdown = d;
            else if (InputField* f = as<InputField>(k))
                field = f;
            else if (ScrollRect* v = as<ScrollRect>(k))
                scroll = v;
            else if (UiRect* u = as<UiRect>(k))
                rect = u;
        }
        // A Text on the control itself comes before one in a child. If several children qualify,
        // the first becomes the label, yet ownsChild keeps them all out of the flow.
        if (!control()) return;
        label = text;
        if (!label)
            for (const auto& ch : o.children())
                if (ch->activeInHierarchy())
                    if (Text* t = labelText(*ch)) {
                        label = t;
                        break;
                    }
    }
    // Children that belong to the control itself: its labels and the texts a field shows.
    bool ownsChild(const GameObject& ch) const { return control() && labelText(ch); }
};

// The metrics, scales, screen and pointer must be set before the first place call, since measuring
// and painting read them.
void UiLayout::build(Engine& engine, Vec2 screen, Vec2 pointer) {
    paints_.clear();
    hits_.clear();
    overlay_.clear();
    overlayHits_.clear();
    screen_ = screen;
    pointer_ = pointer;
    sx_ = screen.x / 1280.0f;
    sy_ = screen.y / 720.0f;
    // The smaller factor keeps shapes undistorted and fitting: a 1600 x 720 screen gives sx_ =
    // 1.25 and sy_ = 1, so sizes stay at 1 while transform places spread by 1.25 across.
    s_ = std::min(sx_, sy_);
    const Rect all{0, 0, screen.x, screen.y};
    for (const auto& root : engine.roots()) {
        if (!root->activeInHierarchy()) continue;
        // A root sits where its transform (or UiRect) puts it, as any placed child does.
        const UiRect* ur = root->getComponent<UiRect>();
        const bool byRect = ur && ur->isActiveAndEnabled();
        const Vec3 lp = root->transform().localPosition();
        // An enabled UiRect wins over the transform. Its position scales by the common factor like
        // its size, while a transform's place scales per axis to keep its share of the screen.
        const Vec2 at = byRect ? ur->position * s_ : Vec2{lp.x * sx_, lp.y * sy_};
        // Only a root moved by its transform is anchored by its text alignment, and only one left
        // at the origin may start its flow at the margin.
        place(*root, at, !byRect && at != Vec2{}, at == Vec2{}, all);
    }
    // Appending the overlay last puts open option rows over everything painted, and makes hitAt,
    // which searches from the end, find them first.
    paints_.insert(paints_.end(), overlay_.begin(), overlay_.end());
    hits_.insert(hits_.end(), overlayHits_.begin(), overlayHits_.end());
}

// The point must lie in both the region and its clip, and regions whose widget reference is empty
// are passed over. The result points into hits_, so it does not outlast the next build.
const UiHit* UiLayout::hitAt(Vec2 p) const {
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
        if (it->rect.contains(p) && it->clip.contains(p) && it->widget.getBase()) return &*it;
    return nullptr;
}

// Option rows carry the same widget as their drop-down, so they are skipped to give the place of
// the closed box. A widget that was not laid out gives no value.
std::optional<Rect> UiLayout::rectOf(const Component* widget) const {
    for (const UiHit& h : hits_)
        if (h.kind != HitKind::DropdownOption && h.widget.getBase() == widget) return h.rect;
    return std::nullopt;
}

void UiLayout::addHit(HitKind k, Rect r, Rect clip, Component* widget, int option, float overflow) {
    UiHit h;
    h.kind = k;
    h.rect = r;
    h.clip = clip;
    h.widget = ComponentRefBase(widget);
    h.option = option;
    h.overflow = overflow;
    (k == HitKind::DropdownOption ? overlayHits_ : hits_).push_back(h);
}

void UiLayout::text(Rect r, std::string_view t, Color c, float size, TextAnchor a, std::vector<UiPaint>& to) {
    if (t.empty()) return;
    UiPaint p;
    p.kind = PaintKind::Text;
    p.rect = r;
    p.color = c;
    p.text = t;
    p.size = size;
    p.align = a;
    to.push_back(p);
}

// A UiRect overrides every size from content. After it the kinds are tried in order, so a button
// with an Image is sized as a button, and a Text beside a picture sets the size.
Vec2 UiLayout::ownSize(const GameObject& o, const Widgets& w) const {
    if (w.rect) return w.rect->size * s_;
    const float s = s_;
    if (w.button || w.toggle) {
        Vec2 l;
        if (w.label) l = metrics_->measure(w.label->text, static_cast<float>(w.label->fontSize) * s);
        if (w.toggle) return {20 * s + kGap * s + l.x, std::max(20 * s, l.y)};
        // Labels of up to two characters get a narrow button. At scale 1 a label 8 wide gives
        // max(32, 36) = 36 if it is that short, while a longer one 40 wide gives max(64, 140) =
        // 140.
        const bool glyph = w.label && utf8::length(w.label->text) <= 2;
        return {std::max(l.x + 24 * s, (glyph ? 36 : 140) * s), std::max(l.y + 10 * s, 30 * s)};
    }
    if (w.field) return {260 * s, 30 * s};
    if (w.dropdown) return {200 * s, 30 * s};
    if (w.slider) return {200 * s, 20 * s};
    if (w.scroll) return {620 * s, 220 * s};
    if (w.text)
        return w.text->text.empty()
                   ? Vec2{}
                   : metrics_->measure(w.text->text, static_cast<float>(w.text->fontSize) * s);
    if (w.raw && w.raw->texture) {
        const float tw = static_cast<float>(w.raw->texture->width),
                    th = static_cast<float>(w.raw->texture->height);
        // Only the width is limited, and the height follows it: 512 x 256 becomes 256 x 128, while
        // 100 x 1000 keeps its size.
        const float k = tw > 256 ? 256 / tw : 1; // a picture larger than a preview is shown as a preview
        return Vec2{tw * k, th * k} * s;
    }
    if (w.image && w.image->sprite)
        return Vec2{static_cast<float>(w.image->sprite->width), static_cast<float>(w.image->sprite->height)} *
               s;
    (void)o;
    // Objects that only group others have no size, which lets their children start right at their
    // place.
    return {};
}

// Emits at most one control per object: each control branch adds its hit region and returns, so
// the order of the branches decides which one an object with several becomes. Pictures and plain
// text come last and add no hit region.
void UiLayout::paintOwn(const GameObject& o, const Widgets& w, Rect r, Rect clip) {
    const float s = s_;
    auto fill = [&](Rect q, Color c, PaintKind k = PaintKind::Fill) {
        UiPaint p;
        p.kind = k;
        p.rect = q;
        p.color = c;
        paints_.push_back(p);
    };
    if (w.button) {
        const bool usable = w.button->isInteractable();
        const bool lit = usable && r.contains(pointer_) && clip.contains(pointer_);
        Color bg = lit ? kButtonLit : kButton;
        // An Image on a button is not painted by itself; its colour tints the background.
        if (w.image) bg = times(bg, w.image->color);
        if (!usable) bg.a *= 0.45f;
        fill(r, bg);
        fill(r, usable ? kBorder : kBorder.withAlpha(0.4f), PaintKind::Outline);
        if (w.label) {
            Color c = w.label->color;
            if (!usable) c.a *= 0.5f;
            text(r, w.label->text, c, static_cast<float>(w.label->fontSize) * s, TextAnchor::MiddleCenter,
                 paints_);
        }
        // A button that cannot be used still gets its region, so a press on it stops here and does
        // not reach what lies below.
        addHit(HitKind::Button, r, clip, w.button);
        return;
    }
    if (w.toggle) {
        // The box is centred in the row: in a row 30 high at scale 1 it starts 5 below the top.
        // The tick is inset by 4 on each side, leaving 12 of the 20.
        const Rect box{r.x, r.y + (r.height - 20 * s) / 2, 20 * s, 20 * s};
        fill(box, kField);
        fill(box, kBorder, PaintKind::Outline);
        if (w.toggle->isOn()) fill({box.x + 4 * s, box.y + 4 * s, 12 * s, 12 * s}, kAccent);
        if (w.label)
            text({box.x + box.width + kGap * s, r.y, r.width - box.width - kGap * s, r.height}, w.label->text,
                 w.label->color, static_cast<float>(w.label->fontSize) * s, TextAnchor::MiddleLeft, paints_);
        addHit(HitKind::Toggle, r, clip, w.toggle);
        return;
    }
    if (w.field) {
        const bool focused = w.field->isFocused();
        fill(r, kField);
        fill(r, focused ? kAccent : kBorder, PaintKind::Outline);
        // A field narrower than its two 6 pixel margins would get a negative width without the
        // lower limit.
        const Rect inner{r.x + 6 * s, r.y, std::max(0.0f, r.width - 12 * s), r.height};
        UiPaint clipIn;
        clipIn.kind = PaintKind::PushClip;
        clipIn.rect = inner; // the painter keeps it within the clip already open
        paints_.push_back(clipIn);
        const float size =
            (w.field->textComponent ? static_cast<float>(w.field->textComponent->fontSize) : 14.0f) * s;
        const std::string& value = w.field->text();
        if (!value.empty()) {
            text(inner, value, Color::white(), size, TextAnchor::MiddleLeft, paints_);
        } else {
            // An empty field without a placeholder is named by its object ("PlayerName").
            const Text* hint = w.field->placeholder.get();
            text(inner, hint ? std::string_view(hint->text) : std::string_view(o.name()), kHint, size,
                 TextAnchor::MiddleLeft, paints_);
        }
        // The caret stands after the measured text, so it needs the same font size as the text. It
        // must come before the PopClip to stay inside the field.
        if (focused) {
            const float x = inner.x + (value.empty() ? 0.0f : metrics_->measure(value, size).x) + 1;
            fill({x, r.y + 5 * s, 2 * s, r.height - 10 * s}, kAccent);
        }
        UiPaint clipOut;
        clipOut.kind = PaintKind::PopClip;
        paints_.push_back(clipOut);
        addHit(HitKind::Field, r, clip, w.field);
        return;
    }
    if (w.dropdown) {
        fill(r, kButton);
        fill(r, kBorder, PaintKind::Outline);
        const std::vector<std::string>& options = w.dropdown->options();
        const int chosen = w.dropdown->value();
        // The chosen value is used directly as an index, so it must lie within the options; an
        // empty list shows only the arrow.
        if (!options.empty())
            text({r.x + 8 * s, r.y, r.width - 30 * s, r.height}, options[static_cast<size_t>(chosen)],
                 Color::white(), 14 * s, TextAnchor::MiddleLeft, paints_);
        text({r.x + r.width - 22 * s, r.y, 16 * s, r.height}, "v", Color::white(), 14 * s,
             TextAnchor::MiddleCenter, paints_);
        addHit(HitKind::Dropdown, r, clip, w.dropdown);
        if (w.dropdown->isExpanded()) {
            const float rowH = 26 * s;
            for (size_t i = 0; i < options.size(); ++i) {
                // Rows hang below the box without a gap: with the box at y = 100, 30 high and at
                // scale 1, they start at 130, 156, 182.
                const Rect row{r.x, r.y + r.height + rowH * static_cast<float>(i), r.width, rowH};
                const bool lit = row.contains(pointer_);
                UiPaint bg;
                bg.rect = row;
                bg.color = lit ? kButtonLit : kField;
                overlay_.push_back(bg);
                text({row.x + 8 * s, row.y, row.width - 16 * s, row.height}, options[i],
                     static_cast<int>(i) == chosen ? kAccent : Color::white(), 14 * s, TextAnchor::MiddleLeft,
                     overlay_);
                // The whole screen is the clip, so rows that reach beyond an enclosing scroll view
                // can still be pressed.
                addHit(HitKind::DropdownOption, row, {0, 0, screen_.x, screen_.y}, w.dropdown,
                       static_cast<int>(i));
            }
        }
        return;
    }
    if (w.slider) {
        const float t = w.slider->normalizedValue();
        fill({r.x, r.y + r.height / 2 - 2 * s, r.width, 4 * s}, kField);
        fill({r.x, r.y + r.height / 2 - 2 * s, r.width * t, 4 * s}, kAccent);
        // The knob is centred on the value: a slider 200 wide at 0.25 is filled for 50 and its
        // knob runs from 44 to 56. At either end the knob sticks out by half its width.
        fill({r.x + r.width * t - 6 * s, r.y, 12 * s, r.height},
             w.slider->isInteractable() ? kButtonLit : kButton);
        addHit(HitKind::Slider, r, clip, w.slider);
        return;
    }
    if (w.scroll) {
        fill(r, kView);
        fill(r, kBorder.withAlpha(0.5f), PaintKind::Outline);
        // Added before the content is placed, so the widgets inside lie above it for hitAt. Its
        // overflow is not known yet; place fills it in afterwards.
        addHit(HitKind::Scroll, r, clip, w.scroll);
        return;
    }
    // A RawImage hides an Image on the same object, even when it has no texture and paints
    // nothing.
    if (w.raw) {
        if (w.raw->texture) fill(r, times(w.raw->texture->color, w.raw->color));
    } else if (w.image) {
        const Color c = w.image->sprite ? times(w.image->sprite->color, w.image->color) : w.image->color;
        // Without a sprite the image is a plain box of its colour. The fill amount cuts the width
        // from the right, so 0.5 paints the left half.
        fill({r.x, r.y, r.width * w.image->fillAmount(), r.height}, c);
    }
    if (w.text)
        text(r, w.text->text, w.text->color, static_cast<float>(w.text->fontSize) * s, w.text->alignment,
             paints_);
}

// Children painted as labels, inactive ones and a scroll view's content have no say. The first
// child with a place of its own settles the answer for all.
UiLayout::Flow UiLayout::flowOf(const GameObject& o, const Widgets& w) const {
    int shown = 0;
    bool leaves = true;
    for (const auto& ch : o.children()) {
        if (!ch->activeInHierarchy() || w.ownsChild(*ch)) continue;
        if (w.scroll && w.scroll->content == ch.get()) continue;
        const UiRect* r = ch->getComponent<UiRect>();
        const Vec3 p = ch->transform().localPosition();
        if ((r && r->isActiveAndEnabled() && r->position != Vec2{}) || p.x != 0 || p.y != 0)
            return Flow::Positioned;
        ++shown;
        // A child with an active child is no leaf, whether or not that grandchild shows anything,
        // and turns a would-be row into a column.
        for (const auto& g : ch->children())
            if (g->activeInHierarchy()) leaves = false;
    }
    return !w.shows() && leaves && shown >= 2 && shown <= 4 ? Flow::Row : Flow::Column;
}

// Moves everything emitted since the two marks. This works because placing a child only appends,
// so its whole subtree sits at the end of the lists.
void UiLayout::shift(size_t paintFrom, size_t hitFrom, Vec2 by) {
    for (size_t i = paintFrom; i < paints_.size(); ++i) {
        paints_[i].rect.x += by.x;
        paints_[i].rect.y += by.y;
    }
    for (size_t i = hitFrom; i < hits_.size(); ++i) {
        hits_[i].rect.x += by.x;
        hits_[i].rect.y += by.y;
        hits_[i].clip.x += by.x;
        hits_[i].clip.y += by.y;
    }
}

// Returns the room taken from the object's place, the larger of its own size and its children's
// extent. The caller advances its flow by it.
Vec2 UiLayout::place(GameObject& o, Vec2 at, bool anchored, bool root, Rect clip) {
    const Widgets w(o);
    const Vec2 own = ownSize(o, w);
    if (anchored && w.text && !w.control()) {
        // Relies on TextAnchor numbering its nine values row by row: the remainder is the column
        // and the quotient the row. Value 4 gives 1 and 1, so a text of 100 x 20 placed at (640,
        // 360) starts at (590, 350).
        const int a = static_cast<int>(w.text->alignment);
        at.x -= own.x * static_cast<float>(a % 3) * 0.5f;
        at.y -= own.y * static_cast<float>(a / 3) * 0.5f;
    }
    const Rect r{at.x, at.y, own.x, own.y};
    // An index, not a pointer, since placing the content may grow the vector and move its
    // elements. The kind is checked later because an object that is also another control gets that
    // control's region here instead.
    const size_t scrollHit = hits_.size();
    if (w.shows()) paintOwn(o, w, r, clip);
    if (w.scroll && w.scroll->content) {
        float overflow = 0;
        // Cutting the view with the clip passed in keeps a nested scroll view within the outer
        // one.
        placeScrollContent(*w.scroll->content, r, intersect(r, clip), w.scroll->verticalNormalizedPosition(),
                           overflow);
        if (scrollHit < hits_.size() && hits_[scrollHit].kind == HitKind::Scroll)
            hits_[scrollHit].overflow = overflow;
    }
    const Vec2 ext = placeChildren(o, w, own, at, root && !w.shows(), clip);
    return {std::max(own.x, ext.x), std::max(own.y, ext.y)};
}

Vec2 UiLayout::placeChildren(GameObject& o, const Widgets& w, Vec2 own, Vec2 at, bool root, Rect clip) {
    const Flow flow = flowOf(o, w);
    const float s = s_, gap = kGap * s;
    Vec2 ext;
    if (flow == Flow::Positioned) {
        for (const auto& ch : o.children()) {
            if (!ch->activeInHierarchy() || w.ownsChild(*ch)) continue;
            if (w.scroll && w.scroll->content == ch.get()) continue;
            const UiRect* ur = ch->getComponent<UiRect>();
            const bool byRect = ur && ur->isActiveAndEnabled();
            const Vec3 lp = ch->transform().localPosition();
            const Vec2 p = byRect ? ur->position * s : Vec2{lp.x * sx_, lp.y * sy_};
            const Vec2 sz = place(*ch, at + p, !byRect, false, clip);
            // The extent counts the offset too: a child of 40 x 20 at (100, 50) makes the parent
            // at least 140 x 70.
            ext = {std::max(ext.x, p.x + sz.x), std::max(ext.y, p.y + sz.y)};
        }
        return ext;
    }
    // A margin start ignores the object's place. Other flows begin one gap below what the object
    // itself shows, or right at its place when it has no height.
    const Vec2 start = root ? Vec2{kMargin * s, kMargin * s} : at + Vec2{0, own.y > 0 ? own.y + gap : 0};
    Vec2 cur = start;
    float colTop = start.y, colWidth = 0;
    const float bottom = screen_.y - kMargin * s;
    for (const auto& ch : o.children()) {
        if (!ch->activeInHierarchy() || w.ownsChild(*ch)) continue;
        if (w.scroll && w.scroll->content == ch.get()) continue;
        const size_t p0 = paints_.size(), h0 = hits_.size();
        const Vec2 sz = place(*ch, cur, false, false, clip);
        // An empty child takes no gap, so it leaves no hole in the flow.
        if (sz.x <= 0 && sz.y <= 0) continue;
        if (flow == Flow::Row) {
            cur.x += sz.x + gap;
            // cur.x already includes the gap for the next child, which does not belong to the
            // extent.
            ext = {std::max(ext.x, cur.x - gap - at.x), std::max(ext.y, cur.y + sz.y - at.y)};
            continue;
        }
        // The first test keeps a child taller than the screen from wrapping out of a column it is
        // the first in. With colTop 20 and bottom 700, a child 30 high at 680 would end at 710, so
        // it moves.
        if (cur.y > colTop && cur.y + sz.y > bottom) {
            // Past the bottom of the screen: the rest goes into a new column.
            const Vec2 to{cur.x + colWidth + 4 * gap, colTop};
            shift(p0, h0, to - cur);
            cur = to;
            // The new column measures its own width, which the next wrap builds on.
            colWidth = 0;
        }
        colWidth = std::max(colWidth, sz.x);
        ext = {std::max(ext.x, cur.x + sz.x - at.x), std::max(ext.y, cur.y + sz.y - at.y)};
        cur.y += sz.y + gap;
    }
    return ext;
}

// Places only the children of the content object, in one column that does not wrap; widgets on the
// content object itself are not painted.
Vec2 UiLayout::placeScrollContent(GameObject& content, Rect view, Rect clip, float position,
                                  float& overflow) {
    const float s = s_, pad = 4 * s;
    UiPaint in;
    in.kind = PaintKind::PushClip;
    in.rect = clip;
    paints_.push_back(in);
    const size_t p0 = paints_.size(), h0 = hits_.size();
    float y = view.y + pad, widest = 0;
    for (const auto& ch : content.children()) {
        if (!ch->activeInHierarchy()) continue;
        const Vec2 sz = place(*ch, {view.x + pad, y}, false, false, clip);
        if (sz.y <= 0) continue;
        y += sz.y + kGap * s;
        widest = std::max(widest, sz.x);
    }
    // Includes the padding on top and the gap after the last child: two children 100 high at scale
    // 1 give 4 + 106 + 106 = 216, so a view 200 high overflows by 16.
    const float height = y - view.y;
    overflow = std::max(0.0f, height - view.height);
    if (overflow > 0) {
        // The content moves under the view; the view's clip, opened before it, stays.
        const float dy = -overflow * (1.0f - position);
        for (size_t i = p0; i < paints_.size(); ++i)
            paints_[i].rect.y += dy;
        for (size_t i = h0; i < hits_.size(); ++i)
            hits_[i].rect.y += dy;
    }
    UiPaint out;
    out.kind = PaintKind::PopClip;
    paints_.push_back(out);
    return {widest, height};
}

} // namespace brix::window
