// Carries the protocol version that room creation writes into the room's "Version" property.
// One per front-end scene, reachable through instance(); ConnectMenu reads it when it creates a
// room (a scene without one creates rooms with version 1).
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class Engine;

class VersionChecker : public Component {
public:
    int32_t currentVersion = 1;

    struct Shared {
        ComponentRef<VersionChecker> instance;
    };
    static VersionChecker* instance(Engine& e);
    // The live checker's version, or 1 when the scene has none.
    static int32_t versionOf(Engine& e);

    void awake() override;

    static void describe(ComponentType<VersionChecker>& t) {
        t.field("currentVersion", &VersionChecker::currentVersion);
    }
};

} // namespace brix
