// A 4x4 matrix in column-major order, as OpenGL takes it: the model matrices of drawn boxes and
// the camera's view and projection. Built from the engine's position, rotation and scale; points
// are columns (m * p), so a product applies its right-hand matrix first.
#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <array>
#include <cmath>

namespace brix::window {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }

    static Mat4 identity() { return {}; }
    // Translation, then rotation, then scale applied to a point: T * R * S.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s) {
        Mat4 o;
        const Vec3 x = r * Vec3{s.x, 0, 0}, y = r * Vec3{0, s.y, 0}, z = r * Vec3{0, 0, s.z};
        o.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
        return o;
    }
    // The view of a camera at `eye` turned by `r`: world points into the camera's frame
    // (x right, y up, z forward).
    static Mat4 view(Vec3 eye, Quat r) {
        const Quat inv = Quat::inverse(r);
        const Vec3 x = inv * Vec3{1, 0, 0}, y = inv * Vec3{0, 1, 0}, z = inv * Vec3{0, 0, 1};
        const Vec3 t = -(inv * eye);
        Mat4 o;
        o.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
        return o;
    }
    // Perspective for a frame whose z points away from the viewer (the engine's camera frame):
    // depth from `near` to `far` maps to -1..1, x and y by the vertical field of view.
    static Mat4 perspective(float fovYDegrees, float aspect, float near, float far) {
        const float t = std::tan(fovYDegrees * 0.5f * 3.14159265f / 180.0f);
        Mat4 o;
        o.m = {};
        o.at(0, 0) = 1.0f / (t * aspect);
        o.at(1, 1) = 1.0f / t;
        o.at(2, 2) = (far + near) / (far - near);
        o.at(2, 3) = -2.0f * far * near / (far - near);
        o.at(3, 2) = 1.0f;
        return o;
    }

    Mat4 operator*(const Mat4& b) const {
        Mat4 o;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += at(r, k) * b.at(k, c);
                o.at(r, c) = s;
            }
        return o;
    }
    Vec3 transformPoint(Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    // The homogeneous w of the product with the point (p, 1).
    float transformW(Vec3 p) const { return at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3); }
};

} // namespace brix::window
