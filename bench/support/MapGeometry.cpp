/*
 * Loads a map, ticks one frame and destroys every root not named "Level", collected first because
 * destroying changes the root list.
 */
#include "support/MapGeometry.h"

#include <vector>

namespace brix::bench {

void loadGeometryOnly(Engine& e, float frame, const std::string& map) {
    e.loadScene(map);
    e.tick(frame);
    std::vector<GameObject*> others;
    for (const auto& r : e.roots())
        if (r->name() != "Level") others.push_back(r.get());
    for (GameObject* o : others)
        e.destroyImmediate(o);
}

} // namespace brix::bench
