// The SDL events a person's devices make, built as SDL would deliver them, for tests that push
// them into SDL's queue.
#pragma once

#include "platform/math/Vec2.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>

namespace brix::test::sdl {

// The mouse at `at` in window pixels, having moved by (dx, dy).
inline SDL_Event motion(Vec2 at, int dx = 0, int dy = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(at.x);
    e.motion.y = static_cast<int>(at.y);
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

inline SDL_Event button(Vec2 at, bool down, uint8_t which = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    return e;
}

inline SDL_Event key(SDL_Scancode s, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = s;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
}

inline void push(SDL_Event e) {
    SDL_PushEvent(&e);
}

} // namespace brix::test::sdl
