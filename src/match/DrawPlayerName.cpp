/*
 * Copies the root object's name into the tag every frame and draws it where the anchor projects on
 * screen. awake fills the references the scene left empty and builds the label style, update keeps
 * playerName current, and drawTag reads all of it for both component variants.
 */
#include "match/DrawPlayerName.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace brix {

void DrawPlayerName::awake() {
    GameObject& body = transform().root()->gameObject();
    if (!pd) pd = ComponentRef<PlayerDamage>(body.getComponent<PlayerDamage>());
    if (!positionDisplay) positionDisplay = ObjectRef(&gameObject());
    hpStyle = guiSKin.label;
    hpStyle.textColor = Color::white();
    hpStyle.alignment = TextAnchor::MiddleCenter;
}

void DrawPlayerName::update() {
    const std::string& name = transform().root()->gameObject().name();
    if (playerName != name) playerName = name;
}

Color DrawPlayerName::healthColor(float currentHp) {
    if (currentHp > 60.0f) return Color::green();
    if (currentHp > 30.0f) return Color::yellow();
    return Color::red();
}

void DrawPlayerName::drawTag(bool withBar) {
    Gui& gui = Gui::of(engine());
    gui.setSkin(guiSKin);
    gui.setDepth(kDepth);
    gui.setColor(kTint);
    const Camera* cam = Camera::main(engine());
    const GameObject* anchor = positionDisplay.get();
    if (!cam || !anchor) return;
    const Vec3 s = cam->worldToScreenPoint(anchor->transform().position());
    if (s.z <= 0.0f) return;
    // Three pixels for each unit of depth, capped: depth 10 lifts by 30, depth 17 and beyond by
    // 50.
    const float lift = std::min(3.0f * s.z, kMaxLift);
    // Screen points count y upwards and GUI rectangles downwards, hence h - s.y below.
    const float h = static_cast<float>(Screen::of(engine()).height());
    gui.label({s.x - 100.0f, h - s.y - 5.0f - lift, 200.0f, 30.0f}, playerName, hpStyle);
    const PlayerDamage* health = pd.get();
    if (!health) return;
    gui.setColor(healthColor(health->currentHp));
    if (!withBar) return;
    // One pixel per health point: hp 100 with currentHp 40 fills the left 40 pixels of a 100-pixel
    // box.
    const Rect bar{s.x - health->hp / 2.0f, h - s.y + 25.0f - lift, health->hp, 5.0f};
    gui.box(bar);
    gui.drawTexture({bar.x, bar.y, health->currentHp, bar.height}, hpLine);
}

} // namespace brix
