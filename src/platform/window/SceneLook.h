// What a game tells the window about the look of its scenes: a colour per surface tag for the
// boxes of its maps, which templates are bodies (a box per limb, in the body's colour), and how
// objects carrying particular component types are marked (a bullet as a tracer, a muzzle flash
// as a bright box, an explosion as a growing burst). Types are named as data names them; a type
// that no program has registered yet simply never matches.
#pragma once

#include "platform/math/Color.h"

#include <string>
#include <vector>

namespace brix::window {

struct SceneLook {
    struct Surface {
        std::string tag;
        Color color;
    };
    struct Body {
        std::string templatePrefix; // "Characters/Team1/": every template whose path starts so
        Color color;
    };
    enum class Mark {
        Tracer, // a streak of `size` metres behind the object along its forward axis
        Flash,  // an unlit box of `size` metres at the object
        Burst,  // an unlit box growing to `size` metres over `seconds`, then holding
        Hidden, // the object's own shapes are not drawn (volumes that only the game sees)
    };
    struct Kind {
        std::string componentType;
        Mark mark = Mark::Flash;
        Color color = Color::white();
        float size = 0.3f;
        float seconds = 0.3f;
    };

    std::vector<Surface> surfaces;
    Color defaultSurface{0.6f, 0.6f, 0.6f, 1};
    std::vector<Body> bodies;
    std::vector<Kind> kinds;
};

} // namespace brix::window
