// Wave rooms on a real map for the wave managers' tests: a BotWorld whose room plays "Wave
// Survival" or "Survival", with the managers of each client at hand, the wave bots each client
// shows, kills by a player's own weapon, and a watch that records what the master's waves do
// frame by frame (bots alive at once, when each new bot first showed).
#pragma once

#include "bots/BotWorld.h"
#include "bots/MultiplayerWaveManager.h"
#include "bots/m_WaveManager.h"
#include "match/r_GameUIController.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace brix::test {

// A room the menu makes for a wave mode; online wave-survival rooms carry the mode in their name.
inline RoomSpec waveRoom(const std::string& mode, int bots) {
    RoomSpec s;
    s.name = "Arena Wave Survival";
    s.mode = mode;
    s.maxZombies = bots;
    if (mode == lobby::GameModes::Survival)
        s.extra[lobby::RoomProps::MaxZombies] = lobby::botCountValue(bots);
    return s;
}

// Records, on the client it is added to, the living bots frame by frame.
class WaveWatch : public Component {
public:
    int mostAlive = 0;
    int appeared = 0;               // bots that showed, each once (view ids are used again)
    std::vector<double> firstShown; // when each of them first showed
    void lateUpdate() override {
        int alive = 0;
        for (MultiplayerAi* a : engine().findObjectsOfType<MultiplayerAi>()) {
            if (!a->accepted() || a->IsDead) continue;
            ++alive;
            GameObject* o = &a->gameObject();
            if (std::find(known_.begin(), known_.end(), ObjectRef(o)) != known_.end()) continue;
            known_.emplace_back(o);
            ++appeared;
            firstShown.push_back(time().time);
        }
        std::erase_if(known_, [](const ObjectRef& r) { return !r; });
        mostAlive = std::max(mostAlive, alive);
    }
    // The shortest time between two bots first showing (a large number for fewer than two).
    double closestSpawns() const {
        double best = 1e9;
        for (size_t i = 1; i < firstShown.size(); ++i)
            best = std::min(best, firstShown[i] - firstShown[i - 1]);
        return best;
    }

private:
    std::vector<ObjectRef> known_;
};

struct WaveWorld {
    BotWorld b;

    WaveWorld(int clients, const RoomSpec& setup, int joined = -1) : b(clients, setup, joined) {}

    Harness& h() { return b.h(); }
    m_WaveManager* waves(int i) { return m_WaveManager::instance(b.e(i)); }
    m_WaveManager* wavesOn(int i) {
        GameObject* n = b.e(i).findWithTag("Network");
        return n ? n->getComponent<m_WaveManager>() : nullptr;
    }
    MultiplayerWaveManager* timed(int i) { return MultiplayerWaveManager::instance(b.e(i)); }
    WaveWatch* watch(int i) {
        GameObject* o = b.e(i).find("WaveWatch");
        if (!o) {
            o = b.e(i).createObject("WaveWatch");
            o->dontDestroyOnLoad = true;
            o->addComponent<WaveWatch>();
        }
        return o->getComponent<WaveWatch>();
    }

    // The living bots client i shows.
    std::vector<MultiplayerAi*> bots(int i) {
        std::vector<MultiplayerAi*> out;
        for (MultiplayerAi* a : b.e(i).findObjectsOfType<MultiplayerAi>())
            if (a->accepted() && !a->IsDead) out.push_back(a);
        return out;
    }
    // Client i's player shoots every bot it shows dead.
    void killAll(int i) {
        for (MultiplayerAi* a : bots(i))
            a->DamageAI(1000.0f, b.player(i));
    }
    // Kills the bots as they come until `done` holds (false if it did not within `seconds`).
    bool killUntil(int by, const std::function<bool()>& done, double seconds = 120.0) {
        return h().stepUntil(
            [&] {
                killAll(by);
                return done();
            },
            int(seconds / h().dt()));
    }

    // What the configured waves' HUD shows on client i.
    std::string hudText(int i, ComponentRef<Text> r_GameUIController::*text) {
        r_GameUIController* hud = b.w.hud(i);
        Text* t = hud ? (hud->*text).get() : nullptr;
        return t && t->enabled() ? t->text : std::string("(hidden)");
    }
    static std::string label(const ComponentRef<Text>& t) {
        return t && t->enabled() ? t->text : std::string("(hidden)");
    }
    std::string allowed(int i) { return RoomMultiplayerMenu::shared(b.e(i)).AllowedWeapons; }
};

} // namespace brix::test
