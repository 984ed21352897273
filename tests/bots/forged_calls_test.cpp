// Calls a client may not make, each forged by a client that is not the master and seen to
// change nothing on any client: damage in another player's name, bot decisions (sounds, bursts)
// for a bot it does not control, spawn notices and the wave-manager switch for the match
// manager, a gun advance for a bot nobody killed, a bot spawn and a bot's removal.
#include "bots/BotWorld.h"
#include "bots/WaveZombieSpectatorManager.h"
#include "match/r_GunGameController.h"
#include "progression/PrefKeys.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::RemoteCalls::AiSpawned;
namespace Calls = lobby::RemoteCalls;

// Stands in for the configured wave manager, which the switch turns off by its type name (the
// real one turns itself off outside "Wave Survival" and would hide what the switch does).
class m_WaveManager : public Component {};

constexpr int kMatchManagerView = 1;
constexpr const char* kSoldier = "WaveAI/Normal/Soldier";

struct Forgery {
    BotWorld b{3, quietRoom(lobby::GameModes::GunGame)};
    GameObject* zombie = b.spawnBot({-14, 0, -14});
    GameObject* soldier = b.spawnBot({14, 0, -14}, 0, kSoldier);
    int zombieView = BotWorld::viewOf(zombie), soldierView = BotWorld::viewOf(soldier);

    Forgery() {
        for (int i = 0; i < 3; ++i) {
            GameObject* network = b.e(i).findWithTag("Network");
            b.e(i).destroyImmediate(network->getComponent("m_WaveManager"));
            network->addComponent<m_WaveManager>();
        }
        b.h().step(2);
    }
    // What every client shows of the bots and the match, to compare before and after.
    struct Seen {
        std::vector<float> health;
        std::vector<std::string> attackSound;
        std::vector<size_t> bots, listed, sounds;
        std::vector<bool> waves, advancing;
        size_t alive = 0;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() {
        Seen s;
        for (int i = 0; i < 3; ++i) {
            MultiplayerAi* z = b.copyOn(i, zombieView)->getComponent<MultiplayerAi>();
            s.health.push_back(z->health);
            s.health.push_back(b.copyOn(i, soldierView)->getComponent<MultiplayerAi>()->health);
            s.attackSound.push_back(z->attackSound ? z->attackSound->name : "");
            s.bots.push_back(size_t(b.botsSeen(i)));
            s.listed.push_back(WaveZombieSpectatorManager::instance(b.e(i))->players.size());
            s.sounds.push_back(b.e(i).local<AudioLog>().plays.size());
            s.waves.push_back(b.e(i).findWithTag("Network")->getComponent<m_WaveManager>()->enabled());
            s.advancing.push_back(r_GunGameController::instance(b.e(i))->m_Changing);
        }
        s.alive = b.rmm(0)->aliveList().size();
        return s;
    }
    net::RoomClient& forger() { return b.w.room(1); }
};

TEST(ForgedCalls, ChangeNothingOnAnyClient) {
    Forgery f;
    using Target = net::RpcTarget;
    struct Case {
        const char* what;
        std::function<void(Forgery&)> forge;
    };
    const std::vector<Case> cases = {
        {"damage in the master's name",
         [](Forgery& f) {
             f.forger().rpc(f.zombieView, Calls::ApplyDamage, Target::AllBuffered,
                            {Value(50.0f), Value(f.b.player(0))});
         }},
        {"damage in a third player's name",
         [](Forgery& f) {
             f.forger().rpc(f.zombieView, Calls::ApplyDamage, Target::AllBufferedViaServer,
                            {Value(500.0f), Value(f.b.player(2))});
         }},
        {"another attack sound",
         [](Forgery& f) {
             f.forger().rpc(f.zombieView, Calls::SetAttackSound, Target::AllBuffered, {Value(int32_t(1))});
         }},
        {"a growl",
         [](Forgery& f) {
             f.forger().rpc(f.zombieView, Calls::PlaySound, Target::All, {Value(lobby::BotSounds::Aggro)});
         }},
        {"a burst", [](Forgery& f) { f.forger().rpc(f.soldierView, Calls::GGO, Target::All); }},
        {"a spawn notice",
         [](Forgery& f) {
             f.forger().rpc(kMatchManagerView, AiSpawned, Target::AllBuffered,
                            {Value(int32_t(f.zombieView))});
         }},
        {"the wave-manager switch",
         [](Forgery& f) { f.forger().rpc(kMatchManagerView, Calls::DisableWave, Target::AllBuffered); }},
        {"a gun advance for a bot nobody killed",
         [](Forgery& f) { f.b.w.room(2).rpc(f.zombieView, Calls::ChangeGun, f.b.player(1)); }},
        {"a bot of its own",
         [](Forgery& f) {
             NetBinding::of(f.b.e(1))->spawn(kZombie, {-10, 0, -14}, Quat::identity());
         }},
        {"the removal of the master's bot", [](Forgery& f) { f.forger().destroy(f.zombieView); }},
    };
    Forgery::Seen before = f.seen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.forge(f);
        f.b.h().stepSeconds(1.0);
        EXPECT_TRUE(f.seen() == before);
    }

    // The real calls do get through: the master's switch, and a kill by client 1's player.
    f.b.rmm(0)->DisableWaveManager();
    f.b.copyOn(1, f.zombieView)->getComponent<MultiplayerAi>()->DamageAI(100.0f, f.b.player(1));
    f.b.h().step(5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(f.b.e(i).findWithTag("Network")->getComponent<m_WaveManager>()->enabled())
            << "client " << i;
        EXPECT_EQ(r_GunGameController::instance(f.b.e(i))->m_Changing, i == 1) << "the killer's ladder moves";
    }
    EXPECT_EQ(f.b.storedInt(1, prefkeys::KillsBot), 1);
}

} // namespace
} // namespace brix::test
