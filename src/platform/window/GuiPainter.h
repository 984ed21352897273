// Paints the 2D layers of a frame with Dear ImGui's draw lists and its OpenGL 3 back end: first
// the immediate-mode GUI's recorded draw list of the frame (back to front: higher depth first,
// then in call order), then the retained widgets as the layout placed them, on top (the front
// end paints its backdrop through the immediate-mode GUI). Text comes from one TrueType font
// baked at several sizes; without the font file, ImGui's own small font serves. It is also the
// TextMetrics the layout measures with. Needs the window's GL context current while it lives.
#pragma once

#include "platform/window/UiLayout.h"

#include <filesystem>
#include <string>
#include <vector>

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace brix {
class Gui;
}

namespace brix::window {

class GuiPainter final : public TextMetrics {
public:
    explicit GuiPainter(const std::filesystem::path& fontFile);
    ~GuiPainter() override;
    GuiPainter(const GuiPainter&) = delete;
    GuiPainter& operator=(const GuiPainter&) = delete;

    // Empty when the font file was read; else why not.
    const std::string& fontProblem() const { return fontProblem_; }

    Vec2 measure(std::string_view text, float pixelSize) const override;

    // One frame: begin, paint the layers, close the lists, then submit them (which draws them
    // into the current framebuffer).
    void begin(Vec2 screen);
    void paintGui(const Gui& gui);
    void paintUi(const UiLayout& layout);
    void close();
    void submit();

private:
    ImFont* fontFor(float pixels) const;
    void drawText(Rect r, std::string_view text, Color color, float size, TextAnchor align);

    ImGuiContext* context_ = nullptr;
    std::vector<ImFont*> fonts_;
    std::vector<float> sizes_;
    std::string fontProblem_;
    ImDrawList* list_ = nullptr;
    std::vector<size_t> order_;
};

} // namespace brix::window
