// The immediate-mode GUI of one client program. Components call it from onGUI; every call is
// recorded, in call order, into the draw list of the pass, which the UI system clears at the
// start of each GUI pass (so after a frame the list holds exactly that frame's pass). Reach it
// with Gui::of(engine), never through a process-wide instance.
//
// State of a pass: the skin, the tint colour, the depth (lower draws on top), whether controls
// are enabled, and the open areas (a call's rectangle is relative to the innermost area). The
// state is reset at the start of every pass (default skin, white, depth 0, enabled, no area),
// and otherwise carries over from one component's onGUI to the next within the pass.
//
// Scripted clicks (tests, the autopilot): clickAt(point) lands on what was on screen, the
// topmost button of the last recorded pass under the point (lowest depth, then the latest
// call); in the next pass that same button (same text, the same one of its kind under the
// point) returns true, once. When the last pass had no button there, the first button of the
// next pass under the point takes it. clickButton(text) makes the first button of the next pass
// with exactly that text return true, once. A click that no enabled button takes in its pass is
// dropped and listed in missedClicks(); each button call takes at most one click.
#pragma once

#include "platform/core/Fields.h"
#include "platform/ui/GuiEntry.h"
#include "platform/ui/GuiSkin.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

class Engine;

class Gui {
public:
    explicit Gui(Engine& engine) : engine_(&engine) {}
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // The GUI of this client program (installs the UI system on first use; see installUi).
    static Gui& of(Engine& engine);

    // ---- state of the pass
    // The active skin is a copy: changing it (a style's font size for one notice) lasts for the pass.
    const GuiSkin& skin() const { return skin_; }
    GuiSkin& skin() { return skin_; }
    void setSkin(const GuiSkin& s) { skin_ = s; }
    void resetSkin() { skin_ = GuiSkin(); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    int depth() const { return depth_; }
    void setDepth(int d) { depth_ = d; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // A style of the active skin by name (GuiSkin::find). A name the skin lacks gives a plain
    // style of that name and an error in the log (once per name), never a crash.
    const GuiStyle& style(std::string_view name);

    // ---- calls (the style defaults to the skin's style of the kind)
    void label(Rect r, std::string_view text);
    void label(Rect r, std::string_view text, const GuiStyle& style);
    void box(Rect r, std::string_view text = {});
    void box(Rect r, std::string_view text, const GuiStyle& style);
    // True when a (scripted) click landed on it in this pass and the GUI is enabled.
    bool button(Rect r, std::string_view text);
    bool button(Rect r, std::string_view text, const GuiStyle& style);
    void drawTexture(Rect r, const TextureRef& texture);
    // Following rectangles are relative to `r` until the matching endArea.
    void beginArea(Rect r);
    void endArea();

    // ---- the draw list (of the pass under way, after the frame of the last pass)
    const std::vector<GuiEntry>& drawList() const { return entries_; }
    // The entries in painting order: higher depth first, equal depths in call order.
    std::vector<GuiEntry> paintOrder() const;
    // First entry whose text is exactly `text` (of the kind, if given); nullptr if none.
    const GuiEntry* findText(std::string_view text, std::optional<GuiKind> kind = {}) const;
    // First entry whose text contains `part`; nullptr if none.
    const GuiEntry* findContaining(std::string_view part) const;
    std::vector<const GuiEntry*> entriesOf(GuiKind kind) const;
    // Number of GUI passes begun so far.
    int64_t passCount() const { return passes_; }

    // ---- scripted clicks
    void clickAt(Vec2 point);
    void clickButton(std::string text);
    // Clicks that no button took in the last pass, described for test output.
    const std::vector<std::string>& missedClicks() const { return missed_; }

    // ---- called by the UI system
    void beginPass();
    void endPass();

private:
    struct Click {
        bool byText = false;
        Vec2 point;
        std::string text;
        // clickAt resolved against the last pass: the `ordinal`-th button with `text` under the point.
        bool resolved = false;
        int ordinal = 0;
        int seen = 0;
        bool taken = false;
        std::string describe() const;
    };

    Rect place(Rect r, const GuiStyle* style) const;
    GuiEntry& record(GuiKind kind, Rect r, std::string_view text, const GuiStyle* style);
    bool takeClick(const GuiEntry& button);

    Engine* engine_;
    GuiSkin skin_;
    Color color_ = Color::white();
    int depth_ = 0;
    bool enabled_ = true;
    std::vector<Vec2> areas_;
    std::vector<GuiEntry> entries_;
    std::vector<Click> pending_, armed_;
    std::vector<std::string> missed_;
    GuiStyle missingStyle_;
    std::set<std::string, std::less<>> reportedStyles_;
    int64_t passes_ = 0;
};

} // namespace brix
