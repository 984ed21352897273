// One selectable map of the create-room menu: the scene name of the map (also its title) and
// its preview. Scene data of r_MenuUIController::MaxMaps.
#pragma once

#include "platform/core/Fields.h"

#include <string>

namespace brix {

struct AllMaps {
    std::string mapName;
    TextureRef mapPreview;

    static void describe(StructType<AllMaps>& t) {
        t.field("mapName", &AllMaps::mapName).field("mapPreview", &AllMaps::mapPreview);
    }
};

} // namespace brix
