// The window a person plays in: an SDL window with an OpenGL 3.3 context. It follows the client
// program's screen settings (the resolution and full-screen flag game code sets) and its input
// layer's cursor settings (locked and hidden while the game says so), reports its real size back
// to the screen, and reads back what it drew (screenshots). One at a time per process: SDL is
// process-wide.
#pragma once

#include "platform/math/Vec2.h"
#include "platform/ui/Screen.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace brix {
class Input;
} // namespace brix

namespace brix::window {

struct WindowOptions {
    std::string title = "Brixmoor";
    int width = 1280, height = 720;
    bool fullScreen = false;
    bool vsync = true;
};

// Pixels read from the framebuffer: rows from the top, three bytes (RGB) a pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

class Window {
public:
    // Nothing (with the reason in `error`) when no window or no OpenGL 3.3 context can be made.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The framebuffer's size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    bool vsync() const { return vsync_; }
    uint32_t id() const;

    // Makes the window match what game code asked of the screen since the last call (size,
    // full screen), then writes the window's real size back into the screen.
    void follow(Screen& screen);
    // The window changed size on its own (the person dragged it, the display changed).
    void resized(Screen& screen);
    // Cursor lock and visibility as the input layer says.
    void followCursor(const Input& input);

    // The display's modes (sizes), for the screen's list of resolutions; never empty.
    std::vector<Resolution> modes() const;

    void swap();
    // Waits until GL has drawn everything asked of it (for measuring).
    void finish();
    Picture read() const;

    // Seconds on a steady wall clock.
    static double seconds();

private:
    Window() = default;
    void measure();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    bool vsync_ = false;
    // What the screen held when the window last matched it.
    int screenW_ = -1, screenH_ = -1;
    bool screenFull_ = false;
    int cursorState_ = -1;
};

} // namespace brix::window
