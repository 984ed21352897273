// The person's devices, fed from SDL's events into one client program: keys and mouse buttons
// into the input layer's keys, the named buttons "Fire" and "Fire2" (left and right mouse
// button) and the axes "Horizontal" (A/D, left/right arrows), "Vertical" (W/S, up/down arrows),
// "Mouse X" and "Mouse Y" (mouse or finger movement, a tenth per pixel, up positive) and "Mouse
// ScrollWheel" (a tenth per notch); the pointer position (pixels from the bottom left); presses,
// drags, the wheel and typed text on the retained widgets and the immediate-mode GUI
// (UiPointer). A press that a widget takes is not also a mouse button of the game; while a field
// has the focus, the keyboard types into it and the game sees no keys. A press and release that
// both fall between two simulation steps still count as a press of one step. Touch: a finger on
// a widget operates it, any other finger looks around. The window's own events (resizing,
// closing) go to the window and the screen.
#pragma once

#include "platform/input/Input.h"
#include "platform/window/UiPointer.h"

#include <array>
#include <cstdint>

union SDL_Event;

namespace brix {
class Engine;
}

namespace brix::window {

class Window;

class DeviceInput {
public:
    DeviceInput(Engine& engine, Window& window) : engine_(&engine), window_(&window) {}

    // Takes every waiting event; `layout` is what the person sees now.
    void pump(const UiLayout& layout);
    // Takes one event (for callers that poll themselves).
    void handle(const SDL_Event& e, const UiLayout& layout);
    // Around each simulation step: the axes of the movement since the last step, then spent.
    void beforeStep();
    void afterStep();

    bool quitAsked() const { return quit_; }
    // Where the pointer is, pixels from the top left (the layout lights what is under it).
    Vec2 pointer() const { return pointer_; }
    UiPointer& ui() { return ui_; }

private:
    void key(Key k, bool down);
    void mouseButton(int b, bool down, const UiLayout& layout, Vec2 p);
    void moveAxes();
    Vec2 toPixels(float x, float y) const;

    Engine* engine_;
    Window* window_;
    UiPointer ui_;
    Vec2 pointer_;
    float lookX_ = 0, lookY_ = 0, wheel_ = 0;
    std::array<bool, static_cast<size_t>(Key::Count)> held_{}, downSinceStep_{};
    std::array<bool, 3> uiPress_{}; // a mouse button's press went to a widget
    struct Finger {
        int64_t id = -1;
        bool onUi = false;
        Vec2 last;
    };
    std::array<Finger, 10> fingers_{};
    bool quit_ = false;
    bool textOn_ = false;
};

} // namespace brix::window
