#include "platform/nav/NavGeometry.h"

#include <cmath>

namespace brix {

int NavGeometry::addVertex(Vec3 v) {
    if (vertices_.empty()) {
        min_ = max_ = v;
    } else {
        min_ = Vec3::min(min_, v);
        max_ = Vec3::max(max_, v);
    }
    vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
    return static_cast<int>(vertices_.size() / 3 - 1);
}

void NavGeometry::addBox(Vec3 center, Quat rotation, Vec3 halfExtents) {
    Vec3 h{std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    boxes_.push_back({center, rotation, h});
    int base = 0;
    for (int i = 0; i < 8; ++i) {
        // Corner i: bit 0 picks +x, bit 1 +y, bit 2 +z.
        Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        int idx = addVertex(center + rotation * local);
        if (i == 0) base = idx;
    }
    // Two triangles a face, wound so each face's normal points out of the box (the top face's
    // normal is up, which is what makes it walkable).
    static constexpr int kFaces[12][3] = {
        {2, 6, 7}, {2, 7, 3}, // +y
        {0, 1, 5}, {0, 5, 4}, // -y
        {1, 3, 7}, {1, 7, 5}, // +x
        {0, 4, 6}, {0, 6, 2}, // -x
        {4, 5, 7}, {4, 7, 6}, // +z
        {0, 2, 3}, {0, 3, 1}, // -z
    };
    for (const auto& f : kFaces)
        indices_.insert(indices_.end(), {base + f[0], base + f[1], base + f[2]});
}

void NavGeometry::addTriangle(Vec3 a, Vec3 b, Vec3 c) {
    int ia = addVertex(a), ib = addVertex(b), ic = addVertex(c);
    indices_.insert(indices_.end(), {ia, ib, ic});
}

void NavGeometry::clear() {
    vertices_.clear();
    indices_.clear();
    boxes_.clear();
    min_ = max_ = Vec3::zero();
}

} // namespace brix
