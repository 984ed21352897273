/*
 * Overwrites the engine's whole RenderSettings on awake, the fog switch included, so values set
 * there earlier are lost.
 */
#include "platform/render/SceneRenderSettings.h"

#include "platform/core/Engine.h"

namespace brix {

void SceneRenderSettings::awake() {
    RenderSettings::of(engine()) = settings;
}

void SceneRenderSettings::describe(ComponentType<SceneRenderSettings>& t) {
    t.field("settings", &SceneRenderSettings::settings);
}

} // namespace brix
