// The scene's registry of living bots, kept on every client: bots are added from their spawn
// notices (by replicated-object number) and removed by their owner when they die. One per
// match scene, reached through instance().
#pragma once

#include "platform/core/ComponentType.h"

#include <functional>
#include <vector>

namespace brix {

class Engine;

class WaveZombieSpectatorManager : public Component {
public:
    ObjectRef HUD, curCam; // spectator view; no behaviour uses them
    int curPlayer = 0;
    std::vector<ObjectRef> players;

    struct Shared {
        ComponentRef<WaveZombieSpectatorManager> instance;
    };
    static WaveZombieSpectatorManager* instance(Engine& e);

    void awake() override;
    // Adds the object of replicated object `id`; an unknown number adds nothing, silently.
    void ZombieSpawned(int id);
    void ZombieDied(GameObject* g);

    static void describe(ComponentType<WaveZombieSpectatorManager>& t);
};

} // namespace brix
