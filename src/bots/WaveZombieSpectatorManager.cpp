#include "bots/WaveZombieSpectatorManager.h"

#include "platform/core/Engine.h"
#include "platform/net/NetworkView.h"

namespace brix {

void WaveZombieSpectatorManager::describe(ComponentType<WaveZombieSpectatorManager>& t) {
    t.field("HUD", &WaveZombieSpectatorManager::HUD)
        .field("curCam", &WaveZombieSpectatorManager::curCam)
        .field("curPlayer", &WaveZombieSpectatorManager::curPlayer);
}

WaveZombieSpectatorManager* WaveZombieSpectatorManager::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

void WaveZombieSpectatorManager::awake() {
    engine().local<Shared>().instance = this;
}

void WaveZombieSpectatorManager::ZombieSpawned(int id) {
    // The spawn notice can arrive after the bot is gone already: then there is nothing to add.
    if (NetworkView* v = NetworkView::find(engine(), id)) players.emplace_back(&v->gameObject());
}

void WaveZombieSpectatorManager::ZombieDied(GameObject* g) {
    if (g) std::erase(players, ObjectRef(g));
}

} // namespace brix
