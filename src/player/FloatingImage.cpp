/*
 * Keeps a screen label on a world object by recomputing its state every frame. start finds the
 * canvas and caches the graphics that setShown later fades; update then runs the tests from cheap
 * to costly, anchor, camera view, line of sight, and ends in show or hide. Hiding changes only
 * alpha and children, so the component can show itself again later.
 */
#include "player/FloatingImage.h"

#include "match/RoomMultiplayerMenu.h"
#include "match/r_GameUIController.h"
#include "platform/core/Engine.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace brix {

void FloatingImage::start() {
    GameObject* canvas = nullptr;
    if (r_GameUIController* hud = r_GameUIController::instance(engine()))
        canvas = &hud->gameObject();
    else
        for (const auto& root : engine().roots())
            if (root->name() == "Canvas" && !root->isDestroyed()) canvas = root.get();
    if (canvas && canvas != &gameObject()) gameObject().setParent(canvas);
    if (Text* t = botName.get()) t->text = "Bot " + std::to_string(random().range(1, 9));
    image_ = ComponentRef<Image>(getComponent<Image>());
    rawImage_ = ComponentRef<RawImage>(getComponent<RawImage>());
    text_ = ComponentRef<Text>(getComponent<Text>());
}

bool FloatingImage::CanBeSeenByCamera(const GameObject* obj) const {
    const Camera* cam = Camera::main(engine());
    const Collider* c = obj ? obj->getComponent<Collider>() : nullptr;
    return cam && c && cam->isVisible(c->bounds());
}

void FloatingImage::update() {
    GameObject* anchor = anchorGo.get();
    if (!anchor) {
        engine().destroy(&gameObject());
        return;
    }
    if (!CanBeSeenByCamera(anchor)) {
        hide();
        return;
    }
    const Vec3 point = anchor->transform().position() + offset;
    // The ray is cast only when the flag asks for it.
    if (!DontShowWhenBlocked || seenByLocalPlayer(point))
        show(point);
    else
        hide();
}

GameObject* FloatingImage::localPlayer() {
    // A match manager's answer is final even when its Player is empty; the tag search serves
    // scenes without one.
    if (const RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine())) return rmm->Player.get();
    if (!player_) player_ = ObjectRef(engine().findWithTag("Player"));
    return player_.get();
}

bool FloatingImage::seenByLocalPlayer(Vec3 from) {
    GameObject* player = localPlayer();
    if (!player) return false;
    const CharacterController* cc = player->getComponent<CharacterController>();
    const float height = cc ? cc->height : 0.0f;
    // The position is taken as the capsule's foot: a height of 2 puts the eyes 1.8 above it.
    const Vec3 eyes = player->transform().position() + Vec3::up() * (height - kEyeBelowTop);
    RaycastHit hit;
    // The ray has to strike the player's own collider to count as a clear view, so hitting nothing
    // means not seen. Comparing the root's tag lets any collider in the player's tree count.
    if (!PhysicsSystem::of(engine()).raycast(from, eyes - from, hit)) return false;
    return hit.collider && hit.collider->transform().root()->gameObject().compareTag("Player");
}

void FloatingImage::show(Vec3 anchorPoint) {
    const Camera* cam = Camera::main(engine());
    if (!cam) return;
    const Vec3 s = cam->worldToScreenPoint(anchorPoint);
    const float h = static_cast<float>(Screen::of(engine()).height());
    // Camera points count y from the bottom and UI positions from the top: on a screen 1080 high,
    // y 1000 becomes 80.
    transform().setPosition({s.x, h - s.y, 0.0f});
    setShown(true);
}

void FloatingImage::hide() {
    setShown(false);
}

void FloatingImage::setShown(bool on) {
    const float alpha = on ? 1.0f : 0.0f;
    if (Image* i = image_.get()) i->color.a = alpha;
    if (RawImage* r = rawImage_.get()) r->color.a = alpha;
    if (Text* t = text_.get()) t->color.a = alpha;
    for (const auto& child : gameObject().children())
        if (child->activeSelf() != on) child->setActive(on);
}

} // namespace brix
