/*
 * Turns SDL events into input state for the simulation or into actions on the UI pointer. Keys and
 * buttons take effect as soon as their event is handled, while look and wheel movement piles up
 * until beforeStep publishes it as axes. afterStep zeroes those axes and forgets which keys went
 * down. The order is therefore pump, beforeStep, the simulation step, afterStep; when several
 * steps follow one pump, the first gets all the movement.
 */
#include "platform/window/DeviceInput.h"

#include "platform/core/Engine.h"
#include "platform/ui/Screen.h"
#include "platform/window/Window.h"

#include <SDL.h>

namespace brix::window {

namespace {

// A 30-pixel movement gives 3.0 on a look axis, one wheel notch 0.1.
constexpr float kLookPerPixel = 0.1f, kWheelPerNotch = 0.1f;

// Scancodes name a key's place on the board, so W, A, S and D stay in the same spot under any
// keyboard layout. The range arithmetic needs Key to list its letters, Alpha1 to Alpha9 and F1 to
// F12 in unbroken order: C is SDL_SCANCODE_A + 2 and becomes Key::A + 2.
Key keyOf(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
    // SDL places 0 after 9, outside the range handled above.
    case SDL_SCANCODE_0:
        return Key::Alpha0;
    case SDL_SCANCODE_ESCAPE:
        return Key::Escape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::Return;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_TAB:
        return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
        return Key::Backspace;
    case SDL_SCANCODE_LSHIFT:
        return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
        return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
        return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
        return Key::RightControl;
    case SDL_SCANCODE_LALT:
        return Key::LeftAlt;
    case SDL_SCANCODE_UP:
        return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
        return Key::DownArrow;
    case SDL_SCANCODE_LEFT:
        return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
        return Key::RightArrow;
    default:
        return Key::None;
    }
}

// SDL numbers the middle button 2 and the right one 3; here right is 1 and middle 2, to fit the
// offsets from Key::Mouse0 and the indices of kMouseButtons. Other buttons give -1, which
// mouseButton ignores.
int mouseIndex(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

const char* const kMouseButtons[] = {"Fire", "Fire2", nullptr};

} // namespace

Vec2 DeviceInput::toPixels(float x, float y) const {
    // Window coordinates into framebuffer pixels (they differ on high-density displays).
    int ww = 0, wh = 0;
    SDL_Window* w = SDL_GetWindowFromID(window_->id());
    if (w) SDL_GetWindowSize(w, &ww, &wh);
    // A window 800 units wide over 1600 pixels gives kx = 2, so x = 100 becomes 200. With no size
    // known the scale stays 1, which also avoids a division by zero.
    const float kx = ww > 0 ? static_cast<float>(window_->width()) / static_cast<float>(ww) : 1.0f;
    const float ky = wh > 0 ? static_cast<float>(window_->height()) / static_cast<float>(wh) : 1.0f;
    return {x * kx, y * ky};
}

// Rebuilds both axes from held_ instead of adding and subtracting: D together with the right arrow
// still gives 1, and A together with D gives 0.
void DeviceInput::moveAxes() {
    auto held = [this](Key k) { return held_[static_cast<size_t>(k)]; };
    Input& in = engine_->input();
    in.setAxis("Horizontal", static_cast<float>((held(Key::D) || held(Key::RightArrow)) -
                                                (held(Key::A) || held(Key::LeftArrow))));
    in.setAxis("Vertical", static_cast<float>((held(Key::W) || held(Key::UpArrow)) -
                                              (held(Key::S) || held(Key::DownArrow))));
}

void DeviceInput::key(Key k, bool down) {
    if (k == Key::None) return;
    const size_t i = static_cast<size_t>(k);
    Input& in = engine_->input();
    if (down) {
        if (held_[i]) return;
        held_[i] = true;
        downSinceStep_[i] = true;
        in.setKey(k, true);
    } else {
        if (!held_[i]) return;
        held_[i] = false;
        // Down and up between two steps: the game still sees one frame of it.
        if (downSinceStep_[i])
            in.tapKey(k);
        else
            in.setKey(k, false);
    }
    moveAxes();
}

// Just the left button is offered to the widgets. uiPress_ remembers that a widget took the press,
// so the matching release is kept from the game too.
void DeviceInput::mouseButton(int b, bool down, const UiLayout& layout, Vec2 p) {
    if (b < 0) return;
    const size_t ub = static_cast<size_t>(b);
    Input& in = engine_->input();
    const Key k = static_cast<Key>(static_cast<int>(Key::Mouse0) + b);
    if (down) {
        uiPress_[ub] = b == 0 && ui_.press(*engine_, layout, p);
        if (uiPress_[ub]) return;
        key(k, true);
        if (kMouseButtons[b]) in.setButton(kMouseButtons[b], true);
        return;
    }
    if (b == 0) ui_.release(layout, p);
    if (uiPress_[ub]) {
        uiPress_[ub] = false;
        return;
    }
    // The flag that makes key() send a tap also decides for the named button, so both report a
    // short click the same way.
    const bool tap = downSinceStep_[static_cast<size_t>(k)];
    key(k, false);
    if (kMouseButtons[b]) {
        if (tap)
            in.tapButton(kMouseButtons[b]);
        else
            in.setButton(kMouseButtons[b], false);
    }
}

void DeviceInput::pump(const UiLayout& layout) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e, layout);
}

void DeviceInput::handle(const SDL_Event& e, const UiLayout& layout) {
    Input& in = engine_->input();
    Screen& screen = Screen::of(*engine_);
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_->resized(screen);
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is useful to a text field, as with a held Backspace; the game gets one
        // press.
        if (e.key.repeat && e.type == SDL_KEYDOWN && !ui_.typing()) break;
        const Key k = keyOf(e.key.keysym.scancode);
        if (ui_.typing()) {
            if (e.type == SDL_KEYDOWN) ui_.key(k);
            break; // the game does not see keys typed into a field
        }
        key(k, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_TEXTINPUT:
        ui_.text(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        pointer_ = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        // Widgets measure y from the top, the game from the bottom: at a height of 600, y = 100
        // becomes 500.
        in.setMousePosition({pointer_.x, static_cast<float>(window_->height()) - pointer_.y});
        lookX_ += static_cast<float>(e.motion.xrel);
        lookY_ += static_cast<float>(e.motion.yrel);
        ui_.move(pointer_);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        pointer_ = toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        in.setMousePosition({pointer_.x, static_cast<float>(window_->height()) - pointer_.y});
        mouseButton(mouseIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, layout, pointer_);
        break;
    case SDL_MOUSEWHEEL: {
        // SDL negates the values when the direction is flipped, so -1 turns them back. Notches
        // that a widget takes do not reach the game's wheel axis.
        const float notches =
            static_cast<float>(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        if (!ui_.wheel(layout, pointer_, notches)) wheel_ += notches;
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window: 0.5 across 1280 pixels is 640.
        const Vec2 p{e.tfinger.x * static_cast<float>(window_->width()),
                     e.tfinger.y * static_cast<float>(window_->height())};
        Finger* f = nullptr;
        for (Finger& x : fingers_)
            if (x.id == e.tfinger.fingerId) f = &x;
        if (e.type == SDL_FINGERDOWN) {
            if (!f)
                for (Finger& x : fingers_)
                    if (x.id < 0) {
                        f = &x;
                        break;
                    }
            if (!f) break; // more fingers than anyone has
            f->id = e.tfinger.fingerId;
            f->last = p;
            f->onUi = ui_.press(*engine_, layout, p);
            break;
        }
        if (!f) break;
        // onUi is fixed at touch-down, so a finger that began on a widget does not turn the view
        // when it slides off, and a looking finger does not operate widgets it crosses.
        if (f->onUi) {
            if (e.type == SDL_FINGERMOTION) ui_.move(p);
        } else {
            lookX_ += p.x - f->last.x;
            lookY_ += p.y - f->last.y;
        }
        f->last = p;
        if (e.type == SDL_FINGERUP) {
            if (f->onUi) ui_.release(layout, p);
            *f = Finger{};
        }
        break;
    }
    default:
        break;
    }
    // The breaks above lead here, since a press or a key may have moved the focus; SDL is told
    // just when the state changes.
    if (ui_.typing() != textOn_) {
        textOn_ = ui_.typing();
        if (textOn_)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

void DeviceInput::beforeStep() {
    Input& in = engine_->input();
    in.setAxis("Mouse X", lookX_ * kLookPerPixel);
    // SDL's y grows downwards, so 20 pixels up sum to -20 and give 2.0.
    in.setAxis("Mouse Y", -lookY_ * kLookPerPixel);
    in.setAxis("Mouse ScrollWheel", wheel_ * kWheelPerNotch);
    lookX_ = lookY_ = wheel_ = 0;
}

void DeviceInput::afterStep() {
    Input& in = engine_->input();
    in.setAxis("Mouse X", 0);
    in.setAxis("Mouse Y", 0);
    in.setAxis("Mouse ScrollWheel", 0);
    // A step has now seen these presses, so a later release goes out through setKey and not as a
    // tap.
    downSinceStep_.fill(false);
}

} // namespace brix::window
