// A scene's fog and ambient light, as data: when the scene's object wakes, these values become
// the client's RenderSettings. Game code may then switch fog on or off as its rules say.
//   {"type": "SceneRenderSettings", "settings": {"fogColor": [0.6, 0.6, 0.65], "fogMode": "linear",
//    "fogStartDistance": 10, "fogEndDistance": 45}}
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/render/RenderSettings.h"

namespace brix {

class SceneRenderSettings : public Component {
public:
    RenderSettings settings;

    void awake() override;

    static void describe(ComponentType<SceneRenderSettings>& t);
};

} // namespace brix
