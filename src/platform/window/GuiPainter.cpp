/*
 * Uses Dear ImGui purely as a drawing library: no widgets, just rectangles and text put on the
 * background draw list of a context the painter owns. A frame runs begin, the paint calls, close
 * and submit in that order, because the draw list pointer is set in begin and cleared in close,
 * while submit reads what close finished. Measuring and drawing split text into the same rich-text
 * runs and choose fonts the same way, so a laid-out size matches what appears. The methods that
 * touch ImGui's current context first switch to the painter's own.
 */
#include "platform/window/GuiPainter.h"

#include "platform/ui/Gui.h"
#include "platform/window/DriverAllocations.h"
#include "platform/window/RichText.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>

namespace brix::window {

namespace {

// The sizes the font is baked at; text of other sizes is drawn from the next larger one.
constexpr float kSizes[] = {11, 13, 15, 17, 20, 24, 28, 34, 42, 52, 64};

// Latin text, punctuation, arrows, the mathematical signs (the infinite-ammunition sign) and
// geometric shapes.
constexpr ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0x2190, 0x21FF,
                               0x2200, 0x22FF, 0x25A0, 0x25FF, 0};

// Clamps before scaling, so a channel outside 0..1 cannot spill into its neighbours in the packed
// value; 0.5 becomes 127.5 and rounds to 128.
ImU32 rgba(Color c) {
    auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a));
}

// Alpha multiplies too, so a half-transparent tint over a 0.75 background gives 0.375.
Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Backgrounds for boxes and buttons that bring no image; the entry's tint is still multiplied in.
constexpr Color kBox{0.1f, 0.11f, 0.14f, 0.75f};
constexpr Color kGuiButton{0.23f, 0.27f, 0.34f, 0.9f};

} // namespace

GuiPainter::GuiPainter(const std::filesystem::path& fontFile) {
    // Remembered so that a context someone else had made current is current again once the
    // constructor ends.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    std::error_code ec;
    // The error_code overload makes a failed file query count as "not found" instead of throwing.
    const bool found = !fontFile.empty() && std::filesystem::is_regular_file(fontFile, ec);
    for (float px : kSizes) {
        ImFont* f = nullptr;
        if (found) {
            ImFontConfig cfg;
            cfg.OversampleH = 2;
            cfg.OversampleV = 1;
            // ImGui keeps a pointer to the range table rather than a copy, so the table has to
            // outlive the atlas build; a namespace-scope constant does.
            f = io.Fonts->AddFontFromFileTTF(fontFile.string().c_str(), px, &cfg, kRanges);
        }
        // Each size gets a font one way or the other, which keeps fonts_ and sizes_ parallel and
        // non-empty, as fontFor needs.
        if (!f) {
            ImFontConfig cfg;
            cfg.SizePixels = px;
            f = io.Fonts->AddFontDefault(&cfg);
        }
        fonts_.push_back(f);
        sizes_.push_back(px);
    }
    if (!found)
        fontProblem_ = "no font file at " + fontFile.string() + "; drawing text with the built-in font";
    // The atlas is built once, after the last size was added.
    io.Fonts->Build();
    ImGui_ImplOpenGL3_Init("#version 330 core");
    if (previous) ImGui::SetCurrentContext(previous);
}

GuiPainter::~GuiPainter() {
    // The back end keeps its state in the current context, so it must be shut down with this
    // context current and before the context is destroyed.
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
}

// Relies on sizes_ being ascending. The half pixel of slack avoids jumping a size for a fraction:
// 13.4 still uses 13, while 14 takes 15. Above 64.5 the largest font is scaled up.
ImFont* GuiPainter::fontFor(float pixels) const {
    for (size_t i = 0; i < sizes_.size(); ++i)
        if (sizes_[i] >= pixels - 0.5f) return fonts_[i];
    return fonts_.back();
}

Vec2 GuiPainter::measure(std::string_view text, float pixelSize) const {
    Vec2 out;
    // Widths add up and the tallest run sets the height; the colour passed in has no effect on the
    // result. The huge maximum width and zero wrap width keep the text unwrapped.
    forEachRun(text, Color::white(), pixelSize, [&](const TextRun& r) {
        const ImVec2 s =
            fontFor(r.size)->CalcTextSizeA(r.size, 1e9f, 0.0f, r.text.data(), r.text.data() + r.text.size());
        out.x += s.x;
        out.y = std::max(out.y, s.y);
    });
    // Empty text, or text made of tags alone, yields no runs but still takes one line's height.
    if (out.y <= 0) out.y = pixelSize;
    return out;
}

void GuiPainter::begin(Vec2 screen) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // At least one pixel each way, so a minimised window does not give an empty display.
    io.DisplaySize = ImVec2(std::max(screen.x, 1.0f), std::max(screen.y, 1.0f));
    // ImGui wants a positive time step; a fixed one will do, as nothing painted here is animated
    // by ImGui.
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    list_ = ImGui::GetBackgroundDrawList();
}

void GuiPainter::close() {
    ImGui::SetCurrentContext(context_);
    // Ends the ImGui frame and produces the draw data, which stays valid until the next NewFrame,
    // so submit may follow later.
    ImGui::Render();
    list_ = nullptr;
}

void GuiPainter::submit() {
    const DriverAllocations driver;
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void GuiPainter::drawText(Rect r, std::string_view text, Color color, float size, TextAnchor align) {
    if (text.empty() || color.a <= 0) return;
    const Vec2 sz = measure(text, size);
    // The anchor's number is read as a cell of a 3x3 grid, column a % 3 and row a / 3. Value 5 is
    // column 2, row 1: right-aligned and vertically centred, so 40-wide text in a 100-wide
    // rectangle starts 60 in. Reordering the enum would break this.
    const int a = static_cast<int>(align);
    float x = r.x + (r.width - sz.x) * 0.5f * static_cast<float>(a % 3);
    const float y = r.y + (r.height - sz.y) * 0.5f * static_cast<float>(a / 3);
    forEachRun(text, color, size, [&](const TextRun& run) {
        ImFont* f = fontFor(run.size);
        // Rounds to whole pixels only for drawing; x itself stays fractional so rounding errors do
        // not build up over the runs.
        list_->AddText(f, run.size, ImVec2(std::round(x), std::round(y)), rgba(run.color), run.text.data(),
                       run.text.data() + run.text.size());
        x += f->CalcTextSizeA(run.size, 1e9f, 0.0f, run.text.data(), run.text.data() + run.text.size()).x;
    });
}

void GuiPainter::paintGui(const Gui& gui) {
    const std::vector<GuiEntry>& entries = gui.drawList();
    // Sorts indices rather than entries, leaving the GUI's list untouched; comparing indices on
    // equal depth is needed because std::sort is not stable.
    order_.resize(entries.size());
    for (size_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // Back to front; equal depths in call order (in place: no allocation in the frame).
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        return entries[a].depth != entries[b].depth ? entries[a].depth > entries[b].depth : a < b;
    });
    for (size_t i : order_) {
        const GuiEntry& e = entries[i];
        const ImVec2 lo(e.rect.x, e.rect.y), hi(e.rect.x + e.rect.width, e.rect.y + e.rect.height);
        const float size = e.fontSize > 0 ? static_cast<float>(e.fontSize) : 14.0f;
        Color tint = e.color;
        // The tint goes into background, border and text alike, so this one change fades the whole
        // disabled button.
        if (!e.enabled && e.kind == GuiKind::Button) tint.a *= 0.5f;
        switch (e.kind) {
        case GuiKind::Texture:
            // A texture is painted as a flat rectangle in its colour; without an image nothing is
            // drawn.
            if (e.image) list_->AddRectFilled(lo, hi, rgba(times(e.image->color, tint)));
            break;
        case GuiKind::Box:
        case GuiKind::Button: {
            const Color bg = e.image ? e.image->color : e.kind == GuiKind::Box ? kBox : kGuiButton;
            list_->AddRectFilled(lo, hi, rgba(times(bg, tint)));
            if (e.kind == GuiKind::Button)
                list_->AddRect(lo, hi, rgba(times(Color(0.45f, 0.5f, 0.6f), tint)));
            drawText(e.rect, e.text, times(e.textColor, tint), size, e.alignment);
            break;
        }
        case GuiKind::Label:
            drawText(e.rect, e.text, times(e.textColor, tint), size, e.alignment);
            break;
        }
    }
}

void GuiPainter::paintUi(const UiLayout& layout) {
    // Painted in list order, so later items cover earlier ones and a clip applies to what lies
    // between its push and pop.
    for (const UiPaint& p : layout.paints()) {
        const ImVec2 lo(p.rect.x, p.rect.y), hi(p.rect.x + p.rect.width, p.rect.y + p.rect.height);
        switch (p.kind) {
        case PaintKind::Fill:
            list_->AddRectFilled(lo, hi, rgba(p.color));
            break;
        case PaintKind::Outline:
            list_->AddRect(lo, hi, rgba(p.color));
            break;
        case PaintKind::Text:
            drawText(p.rect, p.text, p.color, p.size, p.align);
            break;
        case PaintKind::PushClip:
            // The last argument intersects with the clip in force, so a nested clip can only
            // narrow the visible area.
            list_->PushClipRect(lo, hi, true);
            break;
        case PaintKind::PopClip:
            list_->PopClipRect();
            break;
        }
    }
}

} // namespace brix::window
