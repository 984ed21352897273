/*
 * Disconnects before loading the scene, skipping that step when the engine has no network binding.
 */
#include "lobby/scene.h"

#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"

namespace brix {

void scene::loadScene(std::string sceneName) {
    if (NetBinding* b = NetBinding::of(engine())) b->client().disconnect();
    engine().loadScene(sceneName);
}

} // namespace brix
