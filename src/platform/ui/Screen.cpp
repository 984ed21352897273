/*
 * Keeps one client program's screen settings in engine-local storage, holding sizes to at least
 * one pixel and the mode list non-empty and sorted.
 */
#include "platform/ui/Screen.h"

#include "platform/core/Engine.h"

#include <algorithm>

namespace brix {

Screen& Screen::of(Engine& engine) {
    return engine.local<Screen>();
}

void Screen::setResolution(int width, int height, bool fullScreen) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    fullScreen_ = fullScreen;
}

void Screen::setResolutions(std::vector<Resolution> modes) {
    if (modes.empty()) return;
    std::stable_sort(modes.begin(), modes.end(), [](const Resolution& a, const Resolution& b) {
        // Width decides first: 1280x720, then 1280x1024, then 1920x1080.
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    modes_ = std::move(modes);
}

} // namespace brix
