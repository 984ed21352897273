// A menu button helper: disconnects from the room service, then loads the named scene (a
// button's onClick sends "loadScene" with the scene name; the missions' way back to "Main").
#pragma once

#include "platform/core/ComponentType.h"

#include <string>

namespace brix {

class scene : public Component {
public:
    void loadScene(std::string sceneName);

    static void describe(ComponentType<scene>& t) { t.message("loadScene", &scene::loadScene); }
};

} // namespace brix
