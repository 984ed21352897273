/*
 * Adds the four rendering components to the given registry through one chain of add calls, so a
 * new rendering component is registered by extending that chain.
 */
#include "platform/render/RenderRegistry.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderSettings.h"

namespace brix {

void registerRenderComponents(ComponentRegistry& registry) {
    registry.add<Camera>().add<ParticleSystem>().add<Renderer>().add<SceneRenderSettings>();
}

} // namespace brix
