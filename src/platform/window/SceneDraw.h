// Turns the running scene of one client program into what the window draws in 3D, once a frame:
// a list of boxes (model matrix and colour) and of line segments, seen through the main camera
// (Camera::main), with the scene's fog. No GL here, so it is tested without a display.
//
// What is drawn, object by object (active objects only, the camera's view volume only):
//   - a Renderer (enabled): its box in its first material's colour (times its texture's colour);
//     one without a material is white, or inside a body in the body's colour;
//   - otherwise each enabled box, sphere or capsule collider as the box around its shape, in the
//     colour of the object's tag among the look's surfaces (the body colour inside a body, else
//     the default); triggers only when their tag has a surface colour (a ladder, not a spawn
//     volume). A character controller is a body's movement capsule and is not drawn;
//   - inside a body (an object made from a body template, and everything under it), an object
//     with neither whose own scale is not one: a limb, drawn as the unit box its transform makes;
//   - objects carrying a component type the look marks: as the mark says.
// While the scene has no enabled camera (the match turns its overview camera off when the
// player's body spawns, and the body brings its own), the view of the last camera of the same
// scene stays.
#pragma once

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/window/Mat4.h"
#include "platform/window/SceneLook.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace brix {
class Engine;
class GameObject;
struct TypeInfo;
} // namespace brix

namespace brix::window {

struct BoxInstance {
    Mat4 model;
    Color color;
    float unlit = 0; // 1: drawn in its colour alone, without light or fog
};

struct LineVertex {
    Vec3 position;
    Color color;
};

struct SceneFrame {
    bool hasCamera = false;
    Mat4 viewProjection;
    Vec3 eye;
    Rect viewport; // pixels from the bottom left
    Color clear{0.19f, 0.3f, 0.47f, 1};
    bool fog = false;
    int fogMode = 0; // 0 linear, 1 exponential, 2 exponential squared
    float fogDensity = 0, fogStart = 0, fogEnd = 0;
    Color fogColor;
    float ambient = 0.35f;
    std::vector<BoxInstance> boxes;
    std::vector<LineVertex> lines; // pairs
};

class SceneDraw {
public:
    explicit SceneDraw(SceneLook look);

    // Fills `out` (its lists are reused) from the engine's scene as it is now.
    void build(Engine& engine, SceneFrame& out);

    const SceneLook& look() const { return look_; }

private:
    enum class Role : uint8_t { None, Renderer, Collider, Controller, Marked };
    struct TypeRole {
        Role role = Role::None;
        int kind = -1; // index into look_.kinds for Marked
    };
    struct Burst {
        uint64_t object;
        double firstSeen;
        bool seen;
    };

    const TypeRole& roleOf(const TypeInfo& t);
    // `own`: o belongs to the body the camera looks out of (and not to the camera's own subtree).
    void visit(GameObject& o, const Mat4& parent, int body, bool own, SceneFrame& out);
    void addBox(const Mat4& model, Color c, float unlit, SceneFrame& out);
    void mark(GameObject& o, const Mat4& world, const SceneLook::Kind& k, SceneFrame& out);
    Color surfaceColor(const GameObject& o, int body, bool& known) const;
    int bodyOf(const GameObject& o) const;

    // The last camera's view, kept for frames without a camera.
    struct View {
        bool valid = false;
        std::string scene;
        Vec3 eye;
        Quat rotation;
        float fov = 60, nearPlane = 0.3f, farPlane = 1000;
        Rect rect{0, 0, 1, 1};
        Color background;
    };

    SceneLook look_;
    View view_;
    // The camera of this frame and the root of the body it sits in (none for a scene camera): a
    // first-person view sees its weapon but not the inside of its own body's colliders.
    const GameObject* viewCamera_ = nullptr;
    const GameObject* viewBody_ = nullptr;
    std::unordered_map<const TypeInfo*, TypeRole> roles_;
    std::vector<Burst> bursts_;
    double now_ = 0;
    // The view volume of this frame's camera, as planes (normal, distance).
    struct Plane {
        Vec3 n;
        float d;
    };
    Plane planes_[6];
    bool cull_ = false;
};

} // namespace brix::window
