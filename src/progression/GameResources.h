// Holds the two control flags, automatic fire and automatic running, directly in the settings
// store as "True"/"False". One per scene, reachable through instance(); on creation it turns
// both on when either is missing. Read by firing and movement, written by their HUD toggles.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/core/Handles.h"

namespace brix {

class Engine;

class GameResources : public Component {
public:
    struct Shared {
        ComponentRef<GameResources> instance;
    };
    static GameResources* instance(Engine& e);

    bool autofire() const;
    void setAutofire(bool on);
    bool autorun() const;
    void setAutorun(bool on);

    void awake() override;
    static void describe(ComponentType<GameResources>&) {}
};

} // namespace brix
