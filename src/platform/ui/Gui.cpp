/*
 * Records GUI calls as entries of the current pass and matches queued clicks against its buttons.
 * beginPass resets the pass state and arms the clicks queued so far; each button call then records
 * its entry and tries to take one armed click; endPass reports the clicks left over. Entries stay
 * after endPass, because clickAt resolves its target against them before the next pass begins.
 */
#include "platform/ui/Gui.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <sstream>

namespace brix {

const char* guiKindName(GuiKind k) {
    switch (k) {
    case GuiKind::Label:
        return "label";
    case GuiKind::Box:
        return "box";
    case GuiKind::Button:
        return "button";
    case GuiKind::Texture:
        return "texture";
    }
    return "?";
}

Gui& Gui::of(Engine& engine) {
    // An existing UI system is used as it is; installUi runs only when the engine has none.
    if (UiSystem* s = engine.system<UiSystem>()) return s->gui();
    return installUi(engine).gui();
}

const GuiStyle& Gui::style(std::string_view name) {
    if (const GuiStyle* s = skin_.find(name)) return *s;
    // The insert succeeds only for a name not seen before, which limits the log to one error per
    // name. The set is not cleared between passes.
    if (reportedStyles_.insert(std::string(name)).second)
        engine_->log().error("GUI style '" + std::string(name) + "' is not in skin '" + skin_.name + "'");
    // All missing names share this one slot, so the returned reference holds a given style only
    // until the next miss.
    missingStyle_ = GuiStyle::named(std::string(name));
    return missingStyle_;
}

// ---------------------------------------------------------------- calls

Rect Gui::place(Rect r, const GuiStyle* style) const {
    if (!areas_.empty()) {
        r.x += areas_.back().x;
        r.y += areas_.back().y;
    }
    return style ? style->apply(r) : r;
}

// Snapshots the current tint, depth and enabled state, so later setter calls do not alter entries
// already made. The returned reference is valid until the next record call, which may reallocate
// the list.
GuiEntry& Gui::record(GuiKind kind, Rect r, std::string_view text, const GuiStyle* style) {
    GuiEntry& e = entries_.emplace_back();
    e.kind = kind;
    // Stored after the area offset and style are applied, so click points are compared with the
    // final rectangle.
    e.rect = place(r, style);
    e.text = std::string(text);
    e.color = color_;
    e.depth = depth_;
    e.enabled = enabled_;
    if (style) {
        e.style = style->name;
        e.fontSize = style->fontSize;
        e.alignment = style->alignment;
        e.textColor = style->textColor;
        if (style->background) {
            e.texture = style->background->name;
            e.image = style->background;
        }
    }
    return e;
}

void Gui::label(Rect r, std::string_view text) {
    label(r, text, skin_.label);
}

void Gui::label(Rect r, std::string_view text, const GuiStyle& style) {
    record(GuiKind::Label, r, text, &style);
}

void Gui::box(Rect r, std::string_view text) {
    box(r, text, skin_.box);
}

void Gui::box(Rect r, std::string_view text, const GuiStyle& style) {
    record(GuiKind::Box, r, text, &style);
}

bool Gui::button(Rect r, std::string_view text) {
    return button(r, text, skin_.button);
}

bool Gui::button(Rect r, std::string_view text, const GuiStyle& style) {
    GuiEntry& e = record(GuiKind::Button, r, text, &style);
    // The click is matched after recording because takeClick needs the placed rectangle and the
    // enabled state of the entry.
    e.clicked = takeClick(e);
    return e.clicked;
}

void Gui::drawTexture(Rect r, const TextureRef& texture) {
    // Without a style the rectangle gets only the area offset, and an empty texture still leaves
    // an entry in the list.
    GuiEntry& e = record(GuiKind::Texture, r, {}, nullptr);
    if (texture) {
        e.texture = texture->name;
        e.image = texture;
    }
}

void Gui::beginArea(Rect r) {
    // Origins are stored as absolute sums: an area at (10, 20) inside one at (100, 50) starts at
    // (110, 70), and a label at (5, 5) in it lands at (115, 75). The width and height are not
    // kept.
    Vec2 origin = areas_.empty() ? Vec2{} : areas_.back();
    areas_.push_back(origin + Vec2{r.x, r.y});
}

void Gui::endArea() {
    // An endArea with no open area is ignored.
    if (!areas_.empty()) areas_.pop_back();
}

// ---------------------------------------------------------------- draw list

std::vector<GuiEntry> Gui::paintOrder() const {
    std::vector<GuiEntry> out = entries_;
    // The sort must be stable, since call order decides which of two entries at equal depth is
    // painted later and so on top.
    std::stable_sort(out.begin(), out.end(),
                     [](const GuiEntry& a, const GuiEntry& b) { return a.depth > b.depth; });
    return out;
}

// The pointer refers into the draw list, so it must not be kept past the next recorded call or
// beginPass. The same holds for findContaining and entriesOf.
const GuiEntry* Gui::findText(std::string_view text, std::optional<GuiKind> kind) const {
    for (const GuiEntry& e : entries_)
        if (e.text == text && (!kind || e.kind == *kind)) return &e;
    return nullptr;
}

const GuiEntry* Gui::findContaining(std::string_view part) const {
    for (const GuiEntry& e : entries_)
        if (e.text.find(part) != std::string::npos) return &e;
    return nullptr;
}

std::vector<const GuiEntry*> Gui::entriesOf(GuiKind kind) const {
    std::vector<const GuiEntry*> out;
    for (const GuiEntry& e : entries_)
        if (e.kind == kind) out.push_back(&e);
    return out;
}

// ---------------------------------------------------------------- scripted clicks

std::string Gui::Click::describe() const {
    std::ostringstream os;
    if (byText)
        os << "click on button \"" << text << "\"";
    else
        os << "click at (" << point.x << ", " << point.y << ")";
    return os.str();
}

void Gui::clickAt(Vec2 point) {
    Click c;
    c.point = point;
    // What the player sees is the last pass: find its topmost button under the point.
    const GuiEntry* top = nullptr;
    size_t topIndex = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const GuiEntry& e = entries_[i];
        if (e.kind != GuiKind::Button || !e.enabled || !e.rect.contains(point)) continue;
        // Lower depth wins, and the equality lets a later call replace an earlier one at the same
        // depth, matching the painting order.
        if (!top || e.depth <= top->depth) {
            top = &e;
            topIndex = i;
        }
    }
    if (top) {
        c.resolved = true;
        c.text = top->text;
        // Counts the earlier buttons with the same text under the point, disabled ones included,
        // because takeClick counts them the same way. If the second of two overlapping "Buy"
        // buttons is on top, ordinal is 1.
        for (size_t i = 0; i < topIndex; ++i) {
            const GuiEntry& e = entries_[i];
            if (e.kind == GuiKind::Button && e.text == c.text && e.rect.contains(point)) ++c.ordinal;
        }
    }
    pending_.push_back(std::move(c));
}

void Gui::clickButton(std::string text) {
    Click c;
    c.byText = true;
    c.text = std::move(text);
    pending_.push_back(std::move(c));
}

// Tries the button against every armed click, and goes on after a hit so that the seen counters of
// the other clicks still advance.
bool Gui::takeClick(const GuiEntry& button) {
    bool hit = false;
    for (Click& c : armed_) {
        if (c.taken) continue;
        bool target = false;
        if (c.byText) {
            // Text clicks ignore position and keep no count, so the first enabled button with the
            // text takes one.
            target = button.text == c.text;
        } else if (button.rect.contains(c.point)) {
            if (!c.resolved)
                target = true;
            else if (button.text == c.text)
                target = c.seen++ == c.ordinal;
        }
        // Each call takes one click; a disabled GUI takes none.
        if (target && !hit && button.enabled) {
            c.taken = true;
            hit = true;
        }
    }
    return hit;
}

// ---------------------------------------------------------------- pass

void Gui::beginPass() {
    // Everything a component may have changed in the last pass is reset here, before the first GUI
    // call of the new one.
    ++passes_;
    entries_.clear();
    missed_.clear();
    skin_ = GuiSkin();
    color_ = Color::white();
    depth_ = 0;
    enabled_ = true;
    areas_.clear();
    // Only clicks queued before this point are armed; one queued while the pass runs goes to
    // pending_ and waits for the next pass.
    armed_ = std::move(pending_);
    pending_.clear();
}

void Gui::endPass() {
    // Runs after the last button call of the pass, when an untaken click can no longer find a
    // target. The descriptions stay readable until the next beginPass.
    for (const Click& c : armed_)
        if (!c.taken) {
            missed_.push_back(c.describe());
            engine_->log().info("GUI " + missed_.back() + " hit no button");
        }
    armed_.clear();
}

} // namespace brix
