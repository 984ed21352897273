// The input layer: named axes and buttons, keys, mouse buttons, touch buttons and the cursor.
// One per client program. A device layer, the test script or the match runner's autopilot sets
// the raw state between frames; the engine calls newFrame() at the start of each frame, which
// turns the state changes since the last frame into this frame's down/up edges.
#pragma once

#include "platform/math/Vec2.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brix {

enum class Key : uint16_t {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Escape,
    Return,
    Space,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Mouse0,
    Mouse1,
    Mouse2,
    Count
};

// "F", "Alpha1", "Escape", ... ; Key::None for an unknown name.
Key keyFromName(std::string_view name);
const char* keyName(Key k);

enum class CursorLockMode { None, Locked, Confined };

class Input {
public:
    // Reading, for game code.
    float getAxis(std::string_view name) const;
    float getAxisRaw(std::string_view name) const { return getAxis(name); }
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;
    bool getKey(Key k) const { return cur(k); }
    bool getKeyDown(Key k) const { return cur(k) && !prev(k); }
    bool getKeyUp(Key k) const { return !cur(k) && prev(k); }
    bool getMouseButton(int b) const { return b >= 0 && b < 3 && getKey(mouseKey(b)); }
    bool getMouseButtonDown(int b) const { return b >= 0 && b < 3 && getKeyDown(mouseKey(b)); }
    bool getMouseButtonUp(int b) const { return b >= 0 && b < 3 && getKeyUp(mouseKey(b)); }
    bool anyKey() const;
    bool anyKeyDown() const;
    Vec2 mousePosition() const { return mouse_; }

    // Touch buttons bound by name (on-screen controls).
    bool getTouchButton(std::string_view name) const { return getButton(name); }

    bool cursorVisible = true;
    CursorLockMode cursorLock = CursorLockMode::None;

    // Writing, for the device layer / script / autopilot.
    void setAxis(std::string_view name, float value);
    void setButton(std::string_view name, bool down);
    void setKey(Key k, bool down) { keys_[static_cast<size_t>(k)].pending = down; }
    void setMouseButton(int b, bool down) {
        if (b >= 0 && b < 3) setKey(mouseKey(b), down);
    }
    void setMousePosition(Vec2 p) { mouse_ = p; }
    // Press for exactly one frame: down in the next frame, released in the one after.
    void tapKey(Key k);
    void tapButton(std::string_view name);
    void releaseAll();

    // Called by the engine at the start of every frame.
    void newFrame();

private:
    struct State {
        bool pending = false, current = false, previous = false, tap = false;
    };
    static Key mouseKey(int b) { return static_cast<Key>(static_cast<int>(Key::Mouse0) + b); }
    bool cur(Key k) const { return keys_[static_cast<size_t>(k)].current; }
    bool prev(Key k) const { return keys_[static_cast<size_t>(k)].previous; }

    State keys_[static_cast<size_t>(Key::Count)];
    std::map<std::string, State, std::less<>> buttons_;
    std::map<std::string, float, std::less<>> axes_;
    Vec2 mouse_;
};

} // namespace brix
