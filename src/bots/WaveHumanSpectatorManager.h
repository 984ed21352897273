// The scene's registry of living human player characters, kept on every client: bots pick
// their targets from it and the wave manager counts survivors. Fed by the players' spawn
// announcements and deaths. One per match scene, reached through instance().
#pragma once

#include "platform/core/ComponentType.h"

#include <vector>

namespace brix {

class Engine;

class WaveHumanSpectatorManager : public Component {
public:
    bool happendAtleastOnce = false;
    ObjectRef HUD, curCam; // spectator view; no behaviour uses them
    int curPlayer = 0;
    std::vector<ObjectRef> players;

    struct Shared {
        ComponentRef<WaveHumanSpectatorManager> instance;
    };
    static WaveHumanSpectatorManager* instance(Engine& e);

    void awake() override;
    void PlayerSpawned(GameObject* player);
    void PlayerDied(GameObject* g);

    static void describe(ComponentType<WaveHumanSpectatorManager>& t);
};

} // namespace brix
