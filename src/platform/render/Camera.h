// A camera on a scene object: what a window would draw the scene through. Headless it is the
// view state the game reads: field of view, clip planes, viewport, the aspect from the screen,
// projections between world, viewport and screen points, and the view-volume test.
// The camera sits at its object's position and looks along its forward axis (z), y up.
//
// Coordinates: viewport points run 0..1 across the camera's rectangle from the bottom left;
// screen points are pixels from the bottom left of the screen (GUI code, whose y runs down,
// uses screen height - y). The z of a projected point is its distance in front of the camera
// along the view axis (negative behind it).
//
// The main camera is the first enabled camera on an active object tagged "MainCamera".
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/render/Frustum.h"

#include <vector>

namespace brix {

class Camera : public Component {
public:
    float fieldOfView = 60;     // vertical, degrees
    float nearClipPlane = 0.3f; // metres
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1}; // viewport on the screen, 0..1 from the bottom left
    float depth = 0;       // drawing order among cameras
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    int cullingMask = -1; // the layers it shows (bit per layer)

    void onEnable() override;
    void onDisable() override;

    // Width over height of the camera's pixels, unless set.
    float aspect() const;
    void setAspect(float a) { aspectOverride_ = a > 0 ? a : 0; }
    void resetAspect() { aspectOverride_ = 0; }
    Rect pixelRect() const; // x, y from the bottom left, in pixels
    float pixelWidth() const { return pixelRect().width; }
    float pixelHeight() const { return pixelRect().height; }

    Vec3 worldToViewportPoint(Vec3 world) const;
    Vec3 worldToScreenPoint(Vec3 world) const;
    // The z of the point is its distance in front of the camera.
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 viewportToScreenPoint(Vec3 viewport) const;
    Vec3 screenToViewportPoint(Vec3 screen) const;

    Frustum frustum() const; // world-space planes
    bool isVisible(Vec3 world) const { return frustumContains(frustum(), world); }
    bool isVisible(const Bounds& world) const { return frustumIntersects(frustum(), world); }

    static Camera* main(Engine& engine);
    // Every enabled camera on an active object, in the order they were enabled.
    static std::vector<Camera*> allCameras(Engine& engine);

    static void describe(ComponentType<Camera>& t);

private:
    Vec3 toView(Vec3 world) const;
    float tanHalfFov() const;
    float aspectOverride_ = 0;
};

} // namespace brix
