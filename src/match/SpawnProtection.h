// A spawn-protection barrier around one team's spawn area: a box with a renderer and a solid
// collider on the "Barrier" layer that stops bodies (the player's replication lets the bodies
// that may pass ignore it: its own team in "TDM", everybody in "DM"). It is invisible until a
// bullet hits it (GetHit): then it shows in `ProtectionColor`, fully opaque, and fades out
// completely within 0.2 s.
#pragma once

#include "platform/core/ComponentType.h"

#include <string>

namespace brix {

class Renderer;

class SpawnProtection : public Component {
public:
    std::string Team; // the team whose spawn area this guards ("Team_1", ...)
    AudioClipRef HitClip;
    Color ProtectionColor{1, 0, 0, 1};
    Color current; // the colour shown now

    // Opacity lost per second of fading.
    static constexpr float kFadePerSecond = 5.0f;

    void awake() override;
    void start() override;
    void update() override;
    void GetHit();

    static void describe(ComponentType<SpawnProtection>& t) {
        t.field("Team", &SpawnProtection::Team)
            .field("HitClip", &SpawnProtection::HitClip)
            .field("ProtectionColor", &SpawnProtection::ProtectionColor)
            .message("GetHit", &SpawnProtection::GetHit);
    }

private:
    void applyColor();

    ComponentRef<Renderer> renderer_;
};

} // namespace brix
