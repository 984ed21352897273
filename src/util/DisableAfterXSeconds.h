// Deactivates its object `lifeTime` seconds (scaled time) after the object became active; a
// later activation starts the count again. V1, V3 and V4 are the same behaviour under the names
// scenes use, differing only in their default lifetime.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class DisableAfterXSeconds : public Component {
public:
    float lifeTime = 2.0f;

    void update() override;
    void onDisable() override { counting_ = false; }

    static void describe(ComponentType<DisableAfterXSeconds>& t) {
        t.field("lifeTime", &DisableAfterXSeconds::lifeTime);
    }

private:
    Routine DisableLater(double seconds);
    bool counting_ = false;
};

class DisableAfterXSecondsV1 : public DisableAfterXSeconds {
public:
    static void describe(ComponentType<DisableAfterXSecondsV1>& t) { t.base<DisableAfterXSeconds>(); }
};

class DisableAfterXSecondsV3 : public DisableAfterXSeconds {
public:
    static void describe(ComponentType<DisableAfterXSecondsV3>& t) { t.base<DisableAfterXSeconds>(); }
};

class DisableAfterXSecondsV4 : public DisableAfterXSeconds {
public:
    DisableAfterXSecondsV4() { lifeTime = 3.0f; }
    static void describe(ComponentType<DisableAfterXSecondsV4>& t) { t.base<DisableAfterXSeconds>(); }
};

} // namespace brix
