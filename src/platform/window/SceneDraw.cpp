/*
 * Walks the object tree once a frame and flattens it into boxes and line vertices in world space.
 * Building first settles the view, from the main camera or the one kept from earlier frames, then
 * copies the fog settings, then visits each root recursively. The visit classifies components
 * through a per-type cache, and boxes pass a frustum test before they are stored. Kept between
 * frames are the last view, the type cache and the start times of bursts.
 */
#include "platform/window/SceneDraw.h"

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace brix::window {

namespace {

// Alpha is multiplied as well, so a texture's alpha also fades its material.
Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Columns 0 to 2 of a model matrix are the box's edge vectors in world space, column 3 its centre.
Vec3 column(const Mat4& m, int c) {
    return {m.at(0, c), m.at(1, c), m.at(2, c)};
}

// The size of a collider's shape as a box: the shape's extent along each of its own axes.
Vec3 shapeSize(const ColliderShape& s) {
    switch (s.kind) {
    case ShapeKind::Box:
        return s.halfExtents * 2.0f;
    case ShapeKind::Sphere:
        return Vec3::one() * (2.0f * s.radius);
    case ShapeKind::Capsule: {
        // Starts as a cube of the diameter and stretches the capsule's axis, y unless the axis is
        // 0 or 2. Radius 0.5 and height 2 along y give 1, 2, 1; a height below the diameter is
        // raised to it.
        Vec3 v = Vec3::one() * (2.0f * s.radius);
        (s.axis == 0 ? v.x : s.axis == 2 ? v.z : v.y) = std::max(s.height, 2.0f * s.radius);
        return v;
    }
    }
    return Vec3::one();
}

} // namespace

SceneDraw::SceneDraw(SceneLook look) : look_(std::move(look)) {}

// Cached by the TypeInfo's address, so the string comparisons run once per type. The returned
// reference survives later insertions, as unordered_map does not move its elements.
const SceneDraw::TypeRole& SceneDraw::roleOf(const TypeInfo& t) {
    auto it = roles_.find(&t);
    if (it != roles_.end()) return it->second;
    TypeRole r;
    if (t.type == typeid(Renderer))
        r.role = Role::Renderer;
    else if (t.type == typeid(BoxCollider) || t.type == typeid(SphereCollider) ||
             t.type == typeid(CapsuleCollider))
        r.role = Role::Collider;
    else if (t.type == typeid(CharacterController))
        r.role = Role::Controller;
    // Runs after the built-in checks so that a mark in the look overrides them; the first matching
    // kind wins.
    for (size_t i = 0; i < look_.kinds.size(); ++i)
        if (look_.kinds[i].componentType == t.name) {
            r.role = Role::Marked;
            r.kind = static_cast<int>(i);
            break;
        }
    return roles_.emplace(&t, r).first->second;
}

// The first prefix that matches wins, so a more specific prefix has to come earlier in the look's
// list. Objects without a template path give -1.
int SceneDraw::bodyOf(const GameObject& o) const {
    const std::string& path = o.templatePath();
    if (path.empty()) return -1;
    for (size_t i = 0; i < look_.bodies.size(); ++i)
        if (path.starts_with(look_.bodies[i].templatePrefix)) return static_cast<int>(i);
    return -1;
}

// `known` tells the caller that the colour came from a tag rather than a fallback, which decides
// whether a trigger is drawn.
Color SceneDraw::surfaceColor(const GameObject& o, int body, bool& known) const {
    for (const SceneLook::Surface& s : look_.surfaces)
        if (o.compareTag(s.tag)) {
            known = true;
            return s.color;
        }
    known = false;
    return body >= 0 ? look_.bodies[static_cast<size_t>(body)].color : look_.defaultSurface;
}

void SceneDraw::build(Engine& engine, SceneFrame& out) {
    out.boxes.clear();
    out.lines.clear();
    now_ = engine.time().time;
    out.hasCamera = false;
    cull_ = false;
    viewCamera_ = viewBody_ = nullptr;

    if (Camera* cam = Camera::main(engine)) {
        const Transform& t = cam->transform();
        viewCamera_ = &cam->gameObject();
        // A camera without a parent is a scene camera and has no body; otherwise the topmost
        // ancestor counts as the body.
        if (viewCamera_->parent()) {
            const GameObject* root = viewCamera_;
            while (root->parent())
                root = root->parent();
            viewBody_ = root;
        }
        view_.valid = true;
        view_.scene = engine.sceneName();
        view_.eye = t.position();
        view_.rotation = t.rotation();
        view_.fov = cam->fieldOfView;
        view_.nearPlane = cam->nearClipPlane;
        view_.farPlane = cam->farClipPlane;
        view_.rect = cam->rect;
        view_.background = cam->backgroundColor;
        const Frustum f = cam->frustum();
        for (size_t i = 0; i < 6; ++i)
            planes_[i] = {f[i].normal, f[i].distance};
        // Culling needs this frame's planes, so a view kept from an earlier frame is drawn without
        // it.
        cull_ = true;
    } else if (view_.valid && view_.scene != engine.sceneName()) {
        // A kept view is dropped once the scene changes, since its position means nothing in
        // another scene.
        view_.valid = false;
    }
    if (view_.valid) {
        const Screen& screen = Screen::of(engine);
        const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
        out.hasCamera = true;
        out.eye = view_.eye;
        // The camera's rectangle is in fractions of the screen: x 0.5 on a 1920-wide screen starts
        // at pixel 960.
        out.viewport = {view_.rect.x * w, view_.rect.y * h, view_.rect.width * w, view_.rect.height * h};
        out.clear = view_.background;
        // These limits keep the projection finite: equal near and far planes would divide by zero,
        // and a field of view near 0 or 180 degrees would break the tangent.
        const float nearPlane = std::max(view_.nearPlane, 0.01f);
        const float farPlane = std::max(view_.farPlane, nearPlane + 0.01f);
        const float fov = std::clamp(view_.fov, 1.0f, 179.0f);
        const float aspect = out.viewport.height > 0 ? out.viewport.width / out.viewport.height : 1.0f;
        out.viewProjection =
            Mat4::perspective(fov, aspect, nearPlane, farPlane) * Mat4::view(out.eye, view_.rotation);
    }
    const RenderSettings& rs = RenderSettings::of(engine);
    out.fog = rs.fog;
    out.fogMode = static_cast<int>(rs.fogMode);
    out.fogDensity = rs.fogDensity;
    out.fogStart = rs.fogStartDistance;
    out.fogEnd = rs.fogEndDistance;
    out.fogColor = rs.fogColor;
    // The scene's ambient light, never so dark that a face turned from the sun is black.
    out.ambient = std::clamp((rs.ambientLight.r + rs.ambientLight.g + rs.ambientLight.b) / 3.0f, 0.35f, 1.0f);

    // Flags are cleared, set again by the visit for bursts still present, and the rest erased
    // below. A burst that disappears and comes back therefore starts growing anew.
    for (Burst& b : bursts_)
        b.seen = false;
    const Mat4 identity;
    for (const auto& root : engine.roots())
        visit(*root, identity, -1, false, out);
    std::erase_if(bursts_, [](const Burst& b) { return !b.seen; });
}

void SceneDraw::addBox(const Mat4& model, Color c, float unlit, SceneFrame& out) {
    if (cull_) {
        const Vec3 center = column(model, 3);
        const Vec3 x = column(model, 0), y = column(model, 1), z = column(model, 2);
        // Half extents of the world-aligned box around the rotated one, summed from the edge
        // vectors. A unit cube turned 45 degrees about y reaches 0.5 * (0.707 + 0.707) = 0.707
        // along x and z.
        const Vec3 ext{0.5f * (std::fabs(x.x) + std::fabs(y.x) + std::fabs(z.x)),
                       0.5f * (std::fabs(x.y) + std::fabs(y.y) + std::fabs(z.y)),
                       0.5f * (std::fabs(x.z) + std::fabs(y.z) + std::fabs(z.z))};
        for (const Plane& p : planes_) {
            // The corner farthest along the plane's normal. Normals point into the view volume, so
            // if even this corner is behind a plane the whole box is outside. A box just past an
            // edge of the volume may still pass, which costs a draw but loses nothing.
            const Vec3 far{center.x + (p.n.x >= 0 ? ext.x : -ext.x), center.y + (p.n.y >= 0 ? ext.y : -ext.y),
                           center.z + (p.n.z >= 0 ? ext.z : -ext.z)};
            if (Vec3::dot(p.n, far) + p.d < 0.0f) return;
        }
    }
    out.boxes.push_back({model, c, unlit});
}

void SceneDraw::mark(GameObject& o, const Mat4& world, const SceneLook::Kind& k, SceneFrame& out) {
    const Vec3 at = column(world, 3);
    switch (k.mark) {
    case SceneLook::Mark::Tracer: {
        // The line trails behind the object along its own z axis. Normalising removes the object's
        // scale, so k.size is a length in world units. The two vertices must be pushed together,
        // as lines are read in pairs.
        const Vec3 back = at - column(world, 2).normalized() * k.size;
        out.lines.push_back({back, k.color});
        out.lines.push_back({at, k.color});
        break;
    }
    case SceneLook::Mark::Flash:
        // Only the position is taken from the object; its rotation and scale do not affect the
        // mark. The 1 makes it unlit.
        addBox(Mat4::trs(at, Quat::identity(), Vec3::one() * k.size), k.color, 1, out);
        break;
    case SceneLook::Mark::Burst: {
        // Bursts are keyed by instance id, and the first sighting records the start time.
        auto it = std::find_if(bursts_.begin(), bursts_.end(),
                               [&](const Burst& b) { return b.object == o.instanceId(); });
        if (it == bursts_.end()) it = bursts_.insert(bursts_.end(), Burst{o.instanceId(), now_, true});
        it->seen = true;
        // Grows with age from a tenth to full size, then stays there. With 0.5 seconds and size 2,
        // an age of 0.2 gives 0.4 and a box of 0.8; at first sight the lower limit keeps it
        // visible.
        const float grown =
            k.seconds > 0 ? std::clamp(static_cast<float>((now_ - it->firstSeen) / k.seconds), 0.1f, 1.0f)
                          : 1.0f;
        addBox(Mat4::trs(at, Quat::identity(), Vec3::one() * (k.size * grown)), k.color, 1, out);
        break;
    }
    case SceneLook::Mark::Hidden:
        break;
    }
}

void SceneDraw::visit(GameObject& o, const Mat4& parent, int body, bool own, SceneFrame& out) {
    // Returning here skips the children as well.
    if (!o.activeInHierarchy()) return;
    // `own` suppresses only the collider boxes below; renderers of the viewer's body are still
    // drawn. It is switched off again at the camera, so colliders of things held under it do show.
    if (&o == viewBody_) own = true;
    if (&o == viewCamera_) own = false;
    const Transform& t = o.transform();
    const Mat4 world = parent * Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
    // An inherited body is kept, so a template nested inside a body does not change the colour
    // below it.
    if (body < 0) body = bodyOf(o);

    bool shown = false, hidden = false, hasCollider = false;
    for (const auto& c : o.components()) {
        // Disabled components set none of the flags, so the fallbacks further down act as if they
        // were absent.
        if (!c->isActiveAndEnabled()) continue;
        const TypeRole& r = roleOf(c->type());
        if (r.role == Role::Renderer) {
            const auto& rd = static_cast<const Renderer&>(*c);
            // A body's part that names no material of its own is in the body's colour.
            Color col = body >= 0 ? look_.bodies[static_cast<size_t>(body)].color : Color::white();
            if (!rd.materials.empty()) {
                // Only the first material counts, even if there are more.
                col = rd.materials.front().color;
                if (rd.materials.front().mainTexture)
                    col = times(col, rd.materials.front().mainTexture->color);
            }
            // A material faded out to nothing (a spawn-protection volume at rest) is not drawn.
            if (col.a > 1.0f / 512.0f)
                addBox(world * Mat4::trs(rd.center, Quat::identity(), rd.size), col, 0, out);
            // Set even when the box was faded out or culled, so that a collider box does not
            // appear in its place.
            shown = true;
        } else if (r.role == Role::Collider || r.role == Role::Controller) {
            // A controller counts here too: it yields no box of its own in the loop below, yet it
            // stops the object from being taken for a limb.
            hasCollider = true;
        } else if (r.role == Role::Marked) {
            const SceneLook::Kind& k = look_.kinds[static_cast<size_t>(r.kind)];
            if (k.mark == SceneLook::Mark::Hidden) hidden = true;
            mark(o, world, k, out);
            shown = true;
        }
    }
    if (hasCollider && !shown && !hidden && !own) {
        for (const auto& c : o.components()) {
            // Shapes are drawn only for the collider role, so a collider type the look marks is
            // left to its mark.
            if (!c->isActiveAndEnabled() || roleOf(c->type()).role != Role::Collider) continue;
            const auto& col = static_cast<const Collider&>(*c);
            bool known = false;
            const Color color = surfaceColor(o, body, known);
            if (col.isTrigger && !known) continue;
            Vec3 p;
            Quat q;
            // Pose and shape come from the collider already in world terms, so `world` must not be
            // applied again.
            col.worldPose(p, q);
            addBox(Mat4::trs(p, q, shapeSize(col.worldShape())), color, 0, out);
        }
    } else if (body >= 0 && !shown && !hidden && !hasCollider && t.localScale() != Vec3::one()) {
        // The object's scale is already in `world`, so a limb scaled 0.2, 0.8, 0.2 becomes a box
        // of that size, times its parents' scale.
        addBox(world, look_.bodies[static_cast<size_t>(body)].color, 0, out);
    }
    // Children receive the values as updated here, which is how body and `own` spread down a
    // subtree without touching siblings.
    for (const auto& child : o.children())
        visit(*child, world, body, own, out);
}

} // namespace brix::window
