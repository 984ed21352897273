// The blood overlay of the local player: a full-screen raw image that OnHit() (the owner's
// damage handling, on every damaging hit) makes fully opaque and that fades out linearly over
// one second. One per match scene, reached through instance(); a newer one replaces the older.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/RawImage.h"

namespace brix {

class r_BloodyScreen : public Component {
public:
    float m_Alpha = 0.0f;
    ComponentRef<RawImage> m_BloodyScreen;

    struct Shared {
        ComponentRef<r_BloodyScreen> instance;
    };
    static r_BloodyScreen* instance(Engine& e);

    void awake() override;
    void update() override;

    void OnHit() { m_Alpha = 1.0f; }

    static void describe(ComponentType<r_BloodyScreen>& t) {
        t.field("m_BloodyScreen", &r_BloodyScreen::m_BloodyScreen).message("OnHit", &r_BloodyScreen::OnHit);
    }
};

} // namespace brix
