// A label that follows a world object on screen (the name tag of a bot): on start it moves
// under the scene's canvas (the match HUD, else a root object named "Canvas") and names itself
// "Bot 1" to "Bot 8"; each frame it sits at the screen point of its anchor (plus `offset`) while
// the anchor's collider is in the main camera's view, and with `DontShowWhenBlocked` only while
// nothing stands between the anchor and the local player's eyes. Otherwise it turns transparent
// and hides its children. It destroys itself in the frame after its anchor is gone.
// UI positions run from the top left of the screen.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/math/Vec3.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

namespace brix {

class FloatingImage : public Component {
public:
    ObjectRef anchorGo;
    Vec3 offset;
    bool DontShowWhenBlocked = false;
    ComponentRef<Text> botName;

    // Eyes of the local player: this far below the top of its capsule.
    static constexpr float kEyeBelowTop = 0.2f;

    void start() override;
    void update() override;

    // A main camera exists, obj has a collider, and the collider's box meets the camera's view.
    bool CanBeSeenByCamera(const GameObject* obj) const;

    static void describe(ComponentType<FloatingImage>& t) {
        t.field("anchorGo", &FloatingImage::anchorGo)
            .field("offset", &FloatingImage::offset)
            .field("DontShowWhenBlocked", &FloatingImage::DontShowWhenBlocked)
            .field("botName", &FloatingImage::botName);
    }

private:
    void show(Vec3 anchorPoint);
    void hide();
    void setShown(bool on);
    bool seenByLocalPlayer(Vec3 from);
    GameObject* localPlayer();

    ComponentRef<Image> image_;
    ComponentRef<RawImage> rawImage_;
    ComponentRef<Text> text_;
    ObjectRef player_; // the local player when no match manager names it
};

} // namespace brix
