/*
 * Describes the box and its materials for data, hands out the first material, and computes world
 * bounds from the object's transform on each call, so nothing needs refreshing after a move.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Transform.h"

namespace brix {

void Renderer::describe(ComponentType<Renderer>& t) {
    t.field("materials", &Renderer::materials)
        .field("center", &Renderer::center)
        .field("size", &Renderer::size);
}

Material& Renderer::material() {
    // The added slot stays in materials; the returned reference is valid only until that vector
    // reallocates or drops the slot.
    if (materials.empty()) materials.emplace_back();
    return materials.front();
}

Bounds Renderer::bounds() const {
    const Transform& t = transform();
    Vec3 h = size * 0.5f;
    Vec3 first = t.transformPoint(center - h);
    Bounds b(first, Vec3::zero());
    // Bits 0, 1 and 2 of i choose the signs of x, y and z, so 5 is (+, -, +). Corner 0, all
    // negative, already started the bounds.
    for (int i = 1; i < 8; ++i) {
        Vec3 corner{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
        b.encapsulate(t.transformPoint(center + corner));
    }
    return b;
}

} // namespace brix
