/*
 * Switches scene and drops the room service connection; without a NetBinding only the scene
 * changes.
 */
#include "lobby/LoadSceneManager.h"

#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"

namespace brix {

void LoadSceneManager::LoadSceneName(std::string scenename) {
    engine().loadScene(scenename);
    if (NetBinding* b = NetBinding::of(engine())) b->client().disconnect();
}

} // namespace brix
