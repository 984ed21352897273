// A menu button helper: loads the named scene, then disconnects from the room service (a button's
// onClick sends "LoadSceneName" with the scene name).
#pragma once

#include "platform/core/ComponentType.h"

#include <string>

namespace brix {

class LoadSceneManager : public Component {
public:
    void LoadSceneName(std::string scenename);

    static void describe(ComponentType<LoadSceneManager>& t) {
        t.message("LoadSceneName", &LoadSceneManager::LoadSceneName);
    }
};

} // namespace brix
