// A match on a real map for bot tests: N clients in one online room made by client 0 (the
// master), with real physics and navigation. Tests give players their bodies, spawn bots where
// they want them (or let the match manager's population do it) and read every client's copies.
#pragma once

#include "bots/MultiplayerAi.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/audio/AudioLog.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/CharacterMotor.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"
#include "progression/m_PrefsHandler.h"
#include "support/MatchWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brix::test {

inline constexpr const char* kZombie = "WaveAI/Normal/Zombie";

// A room the population leaves empty: bots come only from the test.
inline RoomSpec quietRoom(const std::string& mode = lobby::GameModes::DM) {
    RoomSpec s;
    s.mode = mode;
    s.maxZombies = 0;
    return s;
}

struct BotWorld {
    MatchWorld w;

    // Clients from `joined` on (all by default) stay in the lobby until a test lets them join.
    explicit BotWorld(int clients, const RoomSpec& setup = quietRoom(), int joined = -1) : w(clients) {
        EXPECT_TRUE(w.connectAll());
        EXPECT_TRUE(w.create(0, setup));
        for (int i = 1; i < (joined < 0 ? clients : joined); ++i)
            EXPECT_TRUE(w.join(i, setup.name));
        h().step(2);
    }

    Harness& h() { return w.h(); }
    Engine& e(int i) { return h().engine(i); }
    RoomMultiplayerMenu* rmm(int i) { return w.rmm(i); }
    PlayerRef player(int i) { return w.room(i).localPlayer(); }

    // A bot spawned over the network by client `by` at `at` (facing +z).
    GameObject* spawnBot(Vec3 at, int by = 0, const std::string& path = kZombie) {
        NetBinding* net = NetBinding::of(e(by));
        GameObject* bot = net ? net->spawn(path, at, Quat::identity()) : nullptr;
        h().step(2); // every client has its copy
        return bot;
    }
    static int viewOf(GameObject* o) {
        NetworkView* v = o ? o->getComponent<NetworkView>() : nullptr;
        return v ? v->viewId : 0;
    }
    // Client i's copy of the replicated object `view`, or nullptr.
    GameObject* copyOn(int i, int view) {
        NetworkView* there = view ? NetworkView::find(e(i), view) : nullptr;
        return there ? &there->gameObject() : nullptr;
    }
    // Client i's copy of the (living) replicated object `o`.
    GameObject* copyOn(int i, GameObject* o) { return copyOn(i, viewOf(o)); }
    MultiplayerAi* ai(int i, GameObject* bot) {
        GameObject* c = copyOn(i, bot);
        return c ? c->getComponent<MultiplayerAi>() : nullptr;
    }

    // Client i's player takes a body in `team` at `at`; returns once every client shows it
    // standing there, out of its spawn protection.
    GameObject* body(int i, Vec3 at, const std::string& team = lobby::TeamNames::Team1) {
        rmm(i)->SpawnPlayer(team);
        GameObject* b = w.body(i);
        EXPECT_NE(b, nullptr);
        if (!b) return nullptr;
        if (auto* pnc = b->getComponent<PlayerNetworkController>()) pnc->SpawnProtectionTimer = 0.0f;
        place(i, at);
        return b;
    }
    // Client i's body stands at `at`, and every copy of it shows it there.
    void place(int i, Vec3 at) {
        GameObject* b = w.body(i);
        ASSERT_NE(b, nullptr);
        b->transform().setPosition(at);
        // A teleport, not a run: the motor keeps no speed from it.
        if (auto* motor = b->getComponent<CharacterMotor>()) motor->velocity = Vec3::zero();
        EXPECT_TRUE(h().stepUntil(
            [&] {
                for (int j = 0; j < h().size(); ++j) {
                    if (!w.room(j).inRoom()) continue;
                    GameObject* c = w.copyOf(j, i);
                    auto* pnc = c ? c->getComponent<PlayerNetworkController>() : nullptr;
                    if (!c || Vec3::distance(c->transform().position(), at) > 0.05f || !pnc ||
                        pnc->IsSpawnProtected)
                        return false;
                }
                return true;
            },
            300));
    }
    float hp(int i, int of) {
        GameObject* c = w.copyOf(i, of);
        PlayerDamage* pd = c ? c->getComponent<PlayerDamage>() : nullptr;
        return pd ? pd->currentHp : -1000.0f;
    }

    // Bots this client shows (alive, acting copies).
    int botsSeen(int i) {
        int n = 0;
        for (MultiplayerAi* a : e(i).findObjectsOfType<MultiplayerAi>())
            n += a->accepted() && !a->IsDead;
        return n;
    }
    size_t sounds(int i, const std::string& clip) { return e(i).local<AudioLog>().count(clip); }
    int storedInt(int i, const char* key) { return m_PrefsHandler::GetInt(h().prefs(i), key); }
};

} // namespace brix::test
