// What a window draws of an object: a box (blocky maps and bodies are boxes) with materials.
// Headless it is state: whether it shows (the component's enabled flag), the material colours
// and textures game code sets (a flashing spawn barrier, a skin), and the box's world bounds
// for view tests. The box is `size` around `center`, in the object's own space (so the
// object's scale sizes it).
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/math/Bounds.h"
#include "platform/math/Color.h"

#include <string>
#include <vector>

namespace brix {

struct Material {
    std::string name;
    Color color = Color::white();
    TextureRef mainTexture; // by resource path in data ("Textures/Crate"); none draws the colour

    static void describe(StructType<Material>& t) {
        t.field("name", &Material::name)
            .field("color", &Material::color)
            .field("mainTexture", &Material::mainTexture);
    }
};

class Renderer : public Component {
public:
    std::vector<Material> materials; // one per material slot
    Vec3 center;
    Vec3 size = Vec3::one();

    // The first slot (made when there is none).
    Material& material();
    // The box in world space, grown to hold its turned corners.
    Bounds bounds() const;

    static void describe(ComponentType<Renderer>& t);
};

} // namespace brix
