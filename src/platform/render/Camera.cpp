/*
 * Answers what a camera sees, from its public fields, its object's position and rotation, and the
 * screen size. World points go through view space to viewport and then screen points, and the
 * inverse methods run the same steps backwards. toView(), tanHalfFov() and aspect() are shared by
 * the projections, and frustum() uses the last two, so visibility tests and projections agree on
 * the edges of the view. Enabling and disabling maintain a list per engine, which main() and
 * allCameras() search. Nothing is cached: each call reads the current state.
 */
#include "platform/render/Camera.h"

#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace brix {

namespace {

// The enabled cameras of one client program, in the order they were enabled.
struct Cameras {
    std::vector<ComponentRef<Camera>> list;
};

// Keeps a division by a depth of (almost) zero finite, on the side the point lies.
float safeDepth(float z) {
    // The z returned to callers stays exact; only the divisor is replaced. A z of 0 counts as in
    // front and becomes 1e-6.
    constexpr float tiny = 1e-6f;
    return std::fabs(z) < tiny ? (z < 0 ? -tiny : tiny) : z;
}

} // namespace

void Camera::describe(ComponentType<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("rect", &Camera::rect)
        .field("depth", &Camera::depth)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("cullingMask", &Camera::cullingMask);
}

void Camera::onEnable() {
    engine().local<Cameras>().list.emplace_back(this);
}

void Camera::onDisable() {
    std::erase_if(engine().local<Cameras>().list,
                  [this](const ComponentRef<Camera>& c) { return c == this; });
}

Camera* Camera::main(Engine& engine) {
    // Order of enabling decides between several tagged cameras, so disabling and enabling one
    // again moves it behind the others.
    for (const ComponentRef<Camera>& c : engine.local<Cameras>().list)
        if (c && c->gameObject().compareTag("MainCamera")) return c.get();
    return nullptr;
}

std::vector<Camera*> Camera::allCameras(Engine& engine) {
    std::vector<Camera*> out;
    for (const ComponentRef<Camera>& c : engine.local<Cameras>().list)
        if (c) out.push_back(c.get());
    return out;
}

Rect Camera::pixelRect() const {
    const Screen& s = Screen::of(engine());
    float w = static_cast<float>(s.width()), h = static_cast<float>(s.height());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    // A set aspect replaces the rectangle's own; a rectangle without height gives 1 instead of a
    // division by zero.
    if (aspectOverride_ > 0) return aspectOverride_;
    Rect p = pixelRect();
    return p.height > 0 ? p.width / p.height : 1.0f;
}

float Camera::tanHalfFov() const {
    // The clamp keeps the tangent positive and finite, so it can be divided by. A field of view of
    // 60 gives tan 30°, about 0.577: at depth 10 the view reaches 5.77 up and down.
    return std::tan(mathf::clamp(fieldOfView, 1e-3f, 179.0f) * 0.5f * mathf::Deg2Rad);
}

Vec3 Camera::toView(Vec3 world) const {
    // Position and rotation only: a camera's scale does not bend its view.
    return Quat::inverse(transform().rotation()) * (world - transform().position());
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    Vec3 v = toView(world);
    float z = safeDepth(v.z), t = tanHalfFov();
    return {0.5f + 0.5f * v.x / (z * t * aspect()), 0.5f + 0.5f * v.y / (z * t), v.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 p) const {
    Rect r = pixelRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 p) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (p.x - r.x) / r.width : 0.0f, r.height > 0 ? (p.y - r.y) / r.height : 0.0f, p.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

Vec3 Camera::viewportToWorldPoint(Vec3 p) const {
    float t = tanHalfFov();
    // Undoes the projection by scaling with the depth, so a point with z 0 lands on the camera
    // itself, whatever its x and y.
    Vec3 view{(p.x - 0.5f) * 2.0f * t * aspect() * p.z, (p.y - 0.5f) * 2.0f * t * p.z, p.z};
    return transform().position() + transform().rotation() * view;
}

Vec3 Camera::screenToWorldPoint(Vec3 p) const {
    return viewportToWorldPoint(screenToViewportPoint(p));
}

Frustum Camera::frustum() const {
    float t = tanHalfFov(), a = t * aspect();
    // In view space: z >= near, z <= far, x >= -a z, x <= a z, y >= -t z, y <= t z.
    Frustum f{Plane{{0, 0, 1}, -nearClipPlane},     Plane{{0, 0, -1}, farClipPlane},
              Plane{Vec3{1, 0, a}.normalized(), 0}, Plane{Vec3{-1, 0, a}.normalized(), 0},
              Plane{Vec3{0, 1, t}.normalized(), 0}, Plane{Vec3{0, -1, t}.normalized(), 0}};
    Quat r = transform().rotation();
    Vec3 o = transform().position();
    for (Plane& p : f) {
        p.normal = r * p.normal;
        // A point is inside where normal · point + distance >= 0, so moving the plane to the
        // camera's position subtracts normal · position. Unrotated at z = 10 with a near plane of
        // 0.3, the distance goes from -0.3 to -10.3, which admits z >= 10.3. The normal must be
        // rotated first.
        p.distance -= Vec3::dot(p.normal, o);
    }
    return f;
}

} // namespace brix
