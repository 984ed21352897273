// The screen of one client program: its size in pixels (1280 x 720 unless set), full-screen
// flag and the modes it supports. GUI code reads the size to place what it draws; the settings
// and pause menus change it. Headless nothing is shown; a window front end follows these values.
// Reached with Screen::of(engine).
#pragma once

#include <vector>

namespace brix {

class Engine;

struct Resolution {
    int width = 0, height = 0;
    bool operator==(const Resolution&) const = default;
};

class Screen {
public:
    static Screen& of(Engine& engine);

    int width() const { return width_; }
    int height() const { return height_; }
    bool fullScreen() const { return fullScreen_; }
    // Sizes below 1 pixel are taken as 1.
    void setResolution(int width, int height, bool fullScreen);
    void setFullScreen(bool on) { fullScreen_ = on; }

    // The supported modes, smallest first; never empty.
    const std::vector<Resolution>& resolutions() const { return modes_; }
    // Empty lists are ignored.
    void setResolutions(std::vector<Resolution> modes);

private:
    int width_ = 1280, height_ = 720;
    bool fullScreen_ = false;
    std::vector<Resolution> modes_{{1280, 720}};
};

} // namespace brix
