// Removes a replicated effect object after `lifeTime` seconds: in a room the controller's copy
// destroys it over the network (the other copies wait for that); outside a room, or without a
// network view, every copy destroys itself locally.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class WaitForDestroy : public Component {
public:
    bool escape = false;
    float lifeTime = 2.0f;

    void awake() override;
    void start() override;

    static void describe(ComponentType<WaitForDestroy>& t) {
        t.field("escape", &WaitForDestroy::escape).field("lifeTime", &WaitForDestroy::lifeTime);
    }

private:
    Routine DestroyForAll(double seconds);
};

} // namespace brix
