// The name tag over a player body: the owner's nickname (the body object's name) centred above
// `positionDisplay`, lifted a little more the farther the body is, with a health bar under it
// coloured by the health left (green above 60, yellow above 30, red below). The body's
// replication enables it only for team-mates in the team modes. DrawPlayerName1 draws the name
// without the bar. Drawn in the GUI pass through the main camera; nothing when the anchor is
// behind it.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/GuiSkin.h"
#include "player/PlayerDamage.h"

#include <string>

namespace brix {

class DrawPlayerName : public Component {
public:
    GuiSkin guiSKin;
    ObjectRef positionDisplay; // the body itself when not set
    TextureRef hpLine;
    std::string playerName;
    ComponentRef<PlayerDamage> pd;
    GuiStyle hpStyle; // the skin's label size, white, centred

    static constexpr Color kTint{0.1f, 0.9f, 0.5f, 1.0f};
    static constexpr int kDepth = 2;
    static constexpr float kMaxLift = 50.0f; // pixels

    void awake() override;
    void update() override;
    void onGUI() override { drawTag(true); }

    // The bar's colour for the health left.
    static Color healthColor(float currentHp);

    static void describe(ComponentType<DrawPlayerName>& t) {
        t.field("guiSKin", &DrawPlayerName::guiSKin)
            .field("positionDisplay", &DrawPlayerName::positionDisplay)
            .field("hpLine", &DrawPlayerName::hpLine)
            .field("pd", &DrawPlayerName::pd);
    }

protected:
    void drawTag(bool withBar);
};

class DrawPlayerName1 : public DrawPlayerName {
public:
    void onGUI() override { drawTag(false); }
    static void describe(ComponentType<DrawPlayerName1>& t) { t.base<DrawPlayerName>(); }
};

} // namespace brix
