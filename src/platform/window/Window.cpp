/*
 * Opens the SDL window and its OpenGL context, then keeps three sizes in agreement: the real
 * framebuffer, the width_ and height_ measured from it, and the screen object game code writes to.
 * Requests from game code come in through follow() and changes made from outside through
 * resized(); both end by measuring, writing the result to the screen and remembering it. The
 * drawing calls act on the current GL context, which open() makes, so they belong on the thread
 * that called it.
 */
#include "platform/window/Window.h"

#include "platform/window/DriverAllocations.h"

#include "platform/input/Input.h"
#include "platform/ui/Screen.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>

namespace brix::window {

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
    // Owned from the start, so each early return below runs the destructor, which copes with a
    // missing window or context and shuts SDL down.
    std::unique_ptr<Window> w(new Window());
    const DriverAllocations driver;
    // The window layer handles fingers itself; SDL must not turn them into mouse events or back.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL's video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(o.width, 1), std::max(o.height, 1), flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("cannot make an OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    // GLEW on a core context may report a missing GLX display or leave a stale error behind;
    // what counts is that the functions it loads are there.
    glGetError();
    // Fails only when GLEW reports an error and the shader entry point is missing too; an error
    // alone is tolerated.
    if (glew != GLEW_OK && !glCreateShader) {
        error = std::string("cannot load OpenGL: ") + reinterpret_cast<const char*>(glewGetErrorString(glew));
        return nullptr;
    }
    // Records whether the driver accepted the swap interval, not merely what was asked: vsync() is
    // false if the call was refused.
    w->vsync_ = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    w->measure();
    return w;
}

Window::~Window() {
    // The context goes before the window it was made for, and SDL itself last.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

uint32_t Window::id() const {
    return SDL_GetWindowID(window_);
}

void Window::measure() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    // Keeps both sides at 1 or more, so a zero size never reaches the screen or the buffer
    // arithmetic in read().
    width_ = std::max(width_, 1);
    height_ = std::max(height_, 1);
}

void Window::follow(Screen& screen) {
    // Compares with what was remembered last time, not with the window, so an untouched screen
    // costs no SDL calls.
    if (screen.width() == screenW_ && screen.height() == screenH_ && screen.fullScreen() == screenFull_)
        return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (screen.fullScreen() != full)
        SDL_SetWindowFullscreen(window_, screen.fullScreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!screen.fullScreen() && (screen.width() != width_ || screen.height() != height_))
        SDL_SetWindowSize(window_, screen.width(), screen.height());
    measure();
    // The system may grant another size than the one asked for. The values are remembered after
    // this write, so the next call does not take the window's own answer for a new request.
    screen.setResolution(width_, height_, screen.fullScreen());
    screenW_ = screen.width();
    screenH_ = screen.height();
    screenFull_ = screen.fullScreen();
}

void Window::resized(Screen& screen) {
    measure();
    // Remembering the new size here as well keeps follow() from treating a drag of the window's
    // edge as a request from game code.
    screen.setResolution(width_, height_, screen.fullScreen());
    screenW_ = screen.width();
    screenH_ = screen.height();
    screenFull_ = screen.fullScreen();
}

void Window::followCursor(const Input& input) {
    const bool locked = input.cursorLock == CursorLockMode::Locked;
    const bool confined = input.cursorLock == CursorLockMode::Confined;
    // Packs the three settings into one number to compare: confined and visible gives 2 + 4 = 6.
    // The initial -1 matches no combination, so the first call always applies the settings.
    const int state = (locked ? 1 : 0) | (confined ? 2 : 0) | (input.cursorVisible ? 4 : 0);
    if (state == cursorState_) return;
    cursorState_ = state;
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(window_, confined ? SDL_TRUE : SDL_FALSE);
    // A locked cursor stays hidden even when the input layer says visible.
    SDL_ShowCursor(input.cursorVisible && !locked ? SDL_ENABLE : SDL_DISABLE);
}

std::vector<Resolution> Window::modes() const {
    std::vector<Resolution> out;
    // SDL returns a negative index on failure; the first display is used then.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
        const Resolution r{m.w, m.h};
        // SDL lists a size once for each refresh rate or pixel format, so repeats are dropped
        // while SDL's order is kept.
        if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    }
    if (out.empty()) out.push_back({width_, height_});
    return out;
}

void Window::swap() {
    const DriverAllocations driver;
    SDL_GL_SwapWindow(window_);
}

void Window::finish() {
    glFinish();
}

// Reads the back buffer, whose contents are undefined after a swap, so call it after drawing and
// before swap().
Picture Window::read() const {
    Picture p;
    p.width = width_;
    p.height = height_;
    const size_t row = static_cast<size_t>(width_) * 3;
    std::vector<uint8_t> up(row * static_cast<size_t>(height_));
    // The default alignment of 4 would pad rows: at width 5 a row is 15 bytes but GL would write
    // 16, and the rows would no longer lie where the copy below expects them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    // GL's rows run from the bottom.
    p.rgb.resize(up.size());
    // With a height of 720, output row 0 comes from GL row 719 and output row 719 from GL row 0.
    for (int y = 0; y < height_; ++y)
        std::copy_n(up.data() + static_cast<size_t>(height_ - 1 - y) * row, row,
                    p.rgb.data() + static_cast<size_t>(y) * row);
    return p;
}

// The counter's starting point is arbitrary, so only the difference between two calls means
// anything.
double Window::seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace brix::window
