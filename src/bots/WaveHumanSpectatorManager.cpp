/*
 * Holds the list of living player objects for one engine, where awake publishes the component for
 * instance(), spawns add to the list and deaths take from it.
 */
#include "bots/WaveHumanSpectatorManager.h"

#include "platform/core/Engine.h"

#include <algorithm>

namespace brix {

void WaveHumanSpectatorManager::describe(ComponentType<WaveHumanSpectatorManager>& t) {
    t.field("happendAtleastOnce", &WaveHumanSpectatorManager::happendAtleastOnce)
        .field("HUD", &WaveHumanSpectatorManager::HUD)
        .field("curCam", &WaveHumanSpectatorManager::curCam)
        .field("curPlayer", &WaveHumanSpectatorManager::curPlayer);
}

WaveHumanSpectatorManager* WaveHumanSpectatorManager::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

void WaveHumanSpectatorManager::awake() {
    engine().local<Shared>().instance = this;
}

// A null player still enables the component and sets happendAtleastOnce; only the list is left
// alone. Announcing the same object twice keeps one entry, so survivor counts stay right.
void WaveHumanSpectatorManager::PlayerSpawned(GameObject* player) {
    setEnabled(true);
    happendAtleastOnce = true;
    if (!player) return;
    if (std::find(players.begin(), players.end(), ObjectRef(player)) == players.end())
        players.emplace_back(player);
}

// A null g removes no particular player but still prunes the list.
void WaveHumanSpectatorManager::PlayerDied(GameObject* g) {
    if (g) std::erase(players, ObjectRef(g));
    // Entries of objects destroyed since are dropped too.
    std::erase_if(players, [](const ObjectRef& r) { return !r; });
}

} // namespace brix
