// The timed waves of "Survival" rooms across clients, on a real map with its shipped waves: the
// countdown on network time, the start of a wave, the cap on bots alive, the count of bots
// remaining, the players' bodies made anew, the game over, a late joiner, a new master in the
// middle of the waves, a wave cleared in the frame of a player's death, and calls from anyone but
// the master.
#include "bots/BotLinks.h"
#include "bots/WaveHumanSpectatorManager.h"
#include "bots/WaveWorld.h"
#include "bots/WaveZombieSpectatorManager.h"
#include "match/RoomTables.h"
#include "progression/PrefKeys.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace brix::test {
namespace {

using bots::roundHalfEven;
using lobby::GameModes::Survival;
constexpr const char* kZombiePrefab = "WaveAI/Normal/Zombie";

// Every wave of client i's running list sends `n` zombies and nothing else.
void onlyZombies(MultiplayerWaveManager* m, int n) {
    // Only the bots of each wave are replaced, on this one manager and without telling any other
    // client. The messages and the number of waves stay the map's, so texts such as "Wave#: 2/5"
    // still hold.
    for (Wave& wave : m->zombieWaves)
        wave.Ai = {WaveAi{TemplateRef{kZombiePrefab}, n}};
}
// Shorter countdowns on these clients (a master counts with its own).
void quicken(WaveWorld& w, std::initializer_list<int> clients, int seconds = 2) {
    for (int i : clients)
        w.timed(i)->timeBetweenWaves = seconds;
}
std::string label(const ComponentRef<Text>& t) {
    return WaveWorld::label(t);
}
// A body made anew comes with a new view id, so the tests compare ids to tell a fresh body from
// the same one still standing.
int bodyView(WaveWorld& w, int i) {
    return BotWorld::viewOf(w.b.w.body(i));
}
// Seconds of network time since the last wave ended, as client i has it. The stored moment is
// itself a network time, so the result can be compared between clients.
double elapsedOn(WaveWorld& w, int i) {
    return w.b.w.room(i).networkTime() - w.timed(i)->lastTimeWaveEnded;
}

TEST(TimedWaves, TheCountdownShowsTenToOneAndTheWaveStartsWhenTenWholeSecondsHaveRun) {
    WaveWorld w(3, waveRoom(Survival, 1));
    MultiplayerWaveManager* master = w.timed(0);
    // For each client, the different countdown texts in the order they appeared. A text is added
    // only when it differs from the last one, so ten entries mean ten numbers, however many frames
    // each stayed up.
    std::vector<std::vector<std::string>> shown(3);
    double opened = -1, before = -1;
    ASSERT_TRUE(w.h().stepUntil(
        [&] {
            // The labels of all clients are read before the popup is looked at, so the texts of
            // the opening frame are taken too. The loop leaves two times behind: `opened` for the
            // first frame with the popup and `before` for the last frame without it.
            for (int i = 0; i < 3; ++i) {
                std::string t = label(w.timed(i)->timeBetweenWavesCountdownText);
                if (t != "(hidden)" && !t.empty() && (shown[i].empty() || shown[i].back() != t))
                    shown[i].push_back(t);
            }
            if (label(master->waveMessagePopupText) != "(hidden)") {
                opened = elapsedOn(w, 0);
                return true;
            }
            before = elapsedOn(w, 0);
            return false;
        },
        1000));
    // Seconds are rounded with halves to even, so 9.5 already counts as 10 and the wave opens on
    // the first frame at or after 9.5 seconds. The frame before must still round to 9, which rules
    // out an early start.
    EXPECT_EQ(roundHalfEven(opened), 10);
    EXPECT_EQ(roundHalfEven(before), 9) << "not a frame earlier";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        ASSERT_EQ(shown[i].size(), 10u) << ::testing::PrintToString(shown[i]);
        // With k = 0 the text says 10 and with k = 9 it says 1. A "0 seconds" text would be an
        // eleventh entry and fail the size check above, because the wave starts in its place.
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(shown[i][size_t(k)], "The next wave begins in " + std::to_string(10 - k) + " seconds.");
    }

    // The loop above stopped on the master's popup; these frames let the start reach the other
    // clients before they are checked.
    w.h().step(3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        MultiplayerWaveManager* m = w.timed(i);
        EXPECT_EQ(label(m->timeBetweenWavesCountdownText), "(hidden)");
        EXPECT_EQ(label(m->waveMessagePopupText), "Wave 1: the dead are walking");
        EXPECT_EQ(label(m->currentWaveText), "Wave#: 1/5");
        EXPECT_EQ(w.b.sounds(i, "WaveStart"), 1u);
        EXPECT_EQ(w.b.sounds(i, "ZombieTheme"), 1u) << "the wave's own sound";
        EXPECT_NE(w.b.w.body(i), nullptr) << "the first wave makes every player's body";
        EXPECT_EQ(w.b.w.team(i), lobby::TeamNames::Team1);
    }
    // The popup goes two seconds after the start; the bodies were made once.
    std::set<int> bodies;
    for (int f = 0; f < 100; ++f) {
        // The id is taken on every frame, so a body that was replaced during these frames would
        // leave a second id in the set even if nothing looked wrong at the end.
        bodies.insert(bodyView(w, 2));
        w.h().step();
    }
    EXPECT_EQ(bodies.size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(label(w.timed(i)->waveMessagePopupText), "(hidden)") << "client " << i;
}

TEST(TimedWaves, BotsAliveAtOnceAreTheRoomsBotsForEachPlayerUpToTwentyFive) {
    struct Case {
        int players;
        int alive;
    };
    // The room allows four bots for each player. Eight players would make 32, which is cut to 25;
    // three players make 12, which is under the cap and stays as it is.
    for (const Case& c : {Case{8, 25}, Case{3, 12}}) {
        SCOPED_TRACE(std::to_string(c.players) + " players");
        WaveWorld w(c.players, waveRoom(Survival, 4));
        MultiplayerWaveManager* master = w.timed(0);
        ASSERT_TRUE(w.h().stepUntil([&] { return label(master->waveMessagePopupText) != "(hidden)"; }, 1000));
        EXPECT_EQ(master->maxAi, c.alive);
    }
}

TEST(TimedWaves, AWaveOfThreeAndTwoWithRoomForTwoKeepsTwoAliveAndCountsDownByOneAKill) {
    WaveWorld w(2, waveRoom(Survival, 1));
    MultiplayerWaveManager* master = w.timed(0);
    master->zombieWaves.front().Ai = {WaveAi{TemplateRef{kZombiePrefab}, 3},
                                      WaveAi{TemplateRef{"WaveAI/Normal/Soldier"}, 2}};
    // The watch is set before the first bot comes, since its totals at the end must cover the
    // whole wave.
    WaveWatch* watch = w.watch(0);
    ASSERT_TRUE(w.h().stepUntil([&] { return master->aiAlive.size() == 2; }, 1000));
    EXPECT_EQ(master->maxAi, 2);
    // Taken while the wave runs, to be compared with the ids after it is cleared.
    const int bodies[] = {bodyView(w, 0), bodyView(w, 1)};
    for (int remaining = 5; remaining > 0; --remaining) {
        SCOPED_TRACE(std::to_string(remaining) + " remaining");
        // Both clients must agree on the count before the next shot, otherwise a late update could
        // be taken for the result of that shot.
        ASSERT_TRUE(w.h().stepUntil(
            [&] { return w.timed(0)->aiRemaining == remaining && w.timed(1)->aiRemaining == remaining; },
            10));
        EXPECT_EQ(label(w.timed(1)->aiRemainingText), "Ai remaining: " + std::to_string(remaining));
        // Two bots stand while at least two remain: with 5 remaining a shot one is replaced, while
        // with 1 remaining only that one is left and no other may come.
        ASSERT_TRUE(w.h().stepUntil([&] { return int(w.bots(1).size()) == std::min(2, remaining); }, 10));
        // The shot is made on client 1, which is not the master, so the kill has to take effect
        // across clients before the count falls by one.
        w.bots(1).front()->DamageAI(1000.0f, w.b.player(1));
        ASSERT_TRUE(w.h().stepUntil([&] { return w.timed(1)->aiRemaining == remaining - 1; }, 10));
    }
    EXPECT_EQ(watch->mostAlive, 2);
    EXPECT_EQ(watch->appeared, 5);
    EXPECT_EQ(w.b.rmm(0)->aiSpawned, 0) << "the match manager sends no bot of its own, nor a replacement";

    // Cleared: the next countdown, and every player's body made anew.
    ASSERT_TRUE(
        w.h().stepUntil([&] { return w.timed(0)->currentWave == 2 && w.timed(1)->currentWave == 2; }, 10));
    ASSERT_TRUE(
        w.h().stepUntil([&] { return bodyView(w, 0) != bodies[0] && bodyView(w, 1) != bodies[1]; }, 10));
    for (int i : {0, 1}) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_EQ(w.timed(i)->tallies()[0], (bots::WaveTally{5, 5}));
        EXPECT_EQ(w.timed(i)->wavesCompleted(), 1);
        EXPECT_EQ(label(w.timed(i)->currentWaveText), "Wave#: 2/5")
            << "the master counts the map's waves too";
    }
}

TEST(TimedWaves, ClearingTheLastWaveEndsTheGameOnceForEveryoneTillTheMasterResetsIt) {
    WaveWorld w(2, waveRoom(Survival, 1));
    quicken(w, {0, 1});
    onlyZombies(w.timed(0), 1);
    ASSERT_TRUE(w.killUntil(
        1, [&] { return w.timed(0)->isGameOver() && w.timed(1)->isGameOver(); }, 120));
    // With the countdown cut to two seconds, five more leave time for a sixth wave or a second win
    // sound to show itself if the game had not really ended.
    w.h().stepSeconds(5.0);
    for (int i : {0, 1}) {
        SCOPED_TRACE("client " + std::to_string(i));
        MultiplayerWaveManager* m = w.timed(i);
        EXPECT_EQ(w.b.sounds(i, "Win"), 1u);
        EXPECT_EQ(m->currentWave, 5) << "no wave after the last";
        EXPECT_EQ(m->wavesCompleted(), 5);
        EXPECT_EQ(label(m->currentWaveText), "Wave#: 5/5");
        EXPECT_EQ(w.bots(i).size(), 0u);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(m->tallies()[size_t(k)], (bots::WaveTally{1, 1})) << "wave " << k + 1;
    }

    // The master's Reset plays the waves from the first again, as the map has them.
    w.timed(0)->Reset();
    // Watched on client 1, so the reset must have reached the others and not just the master that
    // called it. Its current wave has to go back from 5 to 1.
    ASSERT_TRUE(w.h().stepUntil(
        [&] {
            return !w.timed(1)->isGameOver() && w.timed(1)->currentWave == 1 &&
                   label(w.timed(1)->timeBetweenWavesCountdownText).starts_with("The next wave begins in ");
        },
        10));
    // The test had cut each wave to one zombie. A count of four shows that the reset also brought
    // back the map's own first wave.
    EXPECT_TRUE(w.h().stepUntil([&] { return w.timed(1)->aiRemaining == 4; }, 500)) << "four zombies";
}

TEST(TimedWaves, ALateJoinerSeesTheWaveTheCountdownAndTheBotsRemaining) {
    struct Case {
        const char* when;
        bool running; // the wave's bots are out (one of two already shot), not counting down
    };
    for (const Case& c : {Case{"in the countdown", false}, Case{"while the wave runs", true}}) {
        SCOPED_TRACE(c.when);
        // The map's own countdown on every client, the late one included.
        WaveWorld w(3, waveRoom(Survival, 1), 2);
        onlyZombies(w.timed(0), 2);
        MultiplayerWaveManager* master = w.timed(0);
        // The first wave is cleared before anyone joins, so a newcomer that stayed on the first
        // wave instead of being told the current one would be caught.
        ASSERT_TRUE(w.killUntil(1, [&] { return master->currentWave == 2; }));
        if (c.running) {
            // One of two bots is shot before the join, so the newcomer must end with one bot and a
            // count of 1. If it were given every bot the wave had sent, it would show two.
            ASSERT_TRUE(w.h().stepUntil([&] { return w.bots(1).size() == 2; }, 1000));
            w.bots(1).front()->DamageAI(1000.0f, w.b.player(1));
            ASSERT_TRUE(w.h().stepUntil([&] { return master->aiRemaining == 1; }, 20));
            w.h().stepSeconds(2.0); // past the second in which the wave started
        }
        // Counted before the join, so that a start sound played again for those already in the
        // room would also be noticed.
        const size_t startSounds = w.b.sounds(0, "WaveStart");
        ASSERT_TRUE(w.b.w.join(2, "Arena Wave Survival"));
        MultiplayerWaveManager* late = w.timed(2);
        EXPECT_TRUE(w.h().stepUntil(
            [&] {
                // The times are compared exactly, although they are doubles: the newcomer has to
                // hold the very moment the master holds, not one it measured when it came in.
                return late->currentWave == 2 && late->lastTimeWaveEnded == master->lastTimeWaveEnded &&
                       late->aiRemaining == master->aiRemaining &&
                       label(late->timeBetweenWavesCountdownText) ==
                           label(master->timeBetweenWavesCountdownText) &&
                       label(late->aiRemainingText) == label(w.timed(1)->aiRemainingText) &&
                       w.bots(2).size() == w.bots(0).size();
            },
            20));
        EXPECT_EQ(label(late->currentWaveText), "Wave#: 2/5");
        if (c.running) {
            EXPECT_EQ(label(late->aiRemainingText), "Ai remaining: 1");
            EXPECT_EQ(w.bots(2).size(), 1u) << "the bot still standing, not the one shot";
            EXPECT_EQ(label(late->timeBetweenWavesCountdownText), "(hidden)");
            // The start of a wave that began before it came is not played again for it.
            w.h().stepSeconds(1.0);
            EXPECT_EQ(label(late->waveMessagePopupText), "(hidden)");
            EXPECT_EQ(w.b.sounds(2, "WaveStart"), 0u);
            EXPECT_EQ(w.b.sounds(0, "WaveStart"), startSounds) << "nor for anyone else";
        } else {
            // The countdown lasts ten seconds. Less than five elapsed shows that the newcomer
            // caught up well within it, and not because the next wave had begun.
            EXPECT_LT(elapsedOn(w, 2), 5.0) << "still counting down";
            EXPECT_TRUE(label(late->timeBetweenWavesCountdownText).starts_with("The next wave begins in "));
        }
    }
}

TEST(TimedWaves, AClientThatBecomesMasterInWaveThreeStartsWaveThreeAgainAfterAWholeCountdown) {
    WaveWorld w(3, waveRoom(Survival, 1));
    // A master counts with its own value, and client 1 takes over later, so the shorter countdown
    // has to be set on more than the first master.
    quicken(w, {0, 1, 2}, 3);
    // Only client 0 gets the one-zombie waves. Client 1 keeps the map's lists, which is why the
    // wave grows to seven bots once it is master.
    onlyZombies(w.timed(0), 1);
    ASSERT_TRUE(w.killUntil(2, [&] { return w.timed(0)->currentWave == 3; }));
    // The master must leave with a bot in the field, or the check that its bots went with it would
    // prove nothing.
    ASSERT_TRUE(w.h().stepUntil([&] { return !w.timed(0)->aiAlive.empty(); }, 1000));
    // The moment from which wave 3 was first counted. The new master has to set a later one; with
    // the old one kept, the countdown would already be over and the wave would start at once.
    const double wave3Began = w.timed(1)->lastTimeWaveEnded;
    w.b.rmm(0)->LeaveRoom();
    ASSERT_TRUE(w.h().stepUntil([&] { return w.b.w.room(1).isMasterClient(); }, 50));
    MultiplayerWaveManager* next = w.timed(1);
    w.h().step(2);
    for (int i : {1, 2}) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_EQ(w.bots(i).size(), 0u) << "the last master's bots went with it";
        EXPECT_EQ(w.timed(i)->currentWave, 3);
        EXPECT_GT(w.timed(i)->lastTimeWaveEnded, wave3Began);
        EXPECT_LT(elapsedOn(w, i), 1.0) << "the countdown starts again";
        EXPECT_TRUE(label(w.timed(i)->timeBetweenWavesCountdownText).starts_with("The next wave begins in "));
    }
    // Set after the old master's bots are seen to be gone, so `appeared` counts just the bots of
    // the wave begun again.
    WaveWatch* watch = w.watch(2);
    // A whole countdown before the wave's first bot.
    w.h().stepSeconds(2.0);
    // Two of the three seconds have run. No bot may be out yet, but current() must already give
    // the wave being counted down to.
    EXPECT_TRUE(next->aiAlive.empty());
    ASSERT_NE(next->current(), nullptr);
    EXPECT_EQ(next->current()->msg, "Wave 3: armed men among them");
    // Wave 3 in full, as the map has it: five zombies and two soldiers.
    ASSERT_TRUE(w.h().stepUntil([&] { return next->aiRemaining == 7 && w.timed(2)->aiRemaining == 7; }, 500));
    EXPECT_EQ(label(w.timed(2)->currentWaveText), "Wave#: 3/5");
    // Every bot of the wave comes once, and the wave ends when they are shot: none lost, none twice.
    ASSERT_TRUE(w.killUntil(2, [&] { return next->currentWave == 4 && w.timed(2)->currentWave == 4; }));
    // The same seven from two sides: the bots client 2 saw appear and the bots the new master
    // counts as spawned. A lost or doubled bot would make one of them differ.
    EXPECT_EQ(watch->appeared, 7);
    EXPECT_EQ(next->aiSpawned, 7);
}

TEST(TimedWaves, AWaveClearedInTheFrameOfAPlayersDeathLeavesThePlayerOneBody) {
    WaveWorld w(2, waveRoom(Survival, 1));
    MultiplayerWaveManager* master = w.timed(0);
    onlyZombies(master, 2);
    ASSERT_TRUE(w.h().stepUntil([&] { return master->aiAlive.size() == 2 && w.bots(0).size() == 2; }, 1000));
    // Player 2 out of the spawn protection of the body the wave gave it.
    w.b.w.body(1)->getComponent<PlayerNetworkController>()->SpawnProtectionTimer = 0.0f;
    w.b.place(1, w.b.w.body(1)->transform().position());
    w.bots(0).front()->DamageAI(1000.0f, w.b.player(0));
    // One bot is left on purpose, so that the next shot is the one that clears the wave.
    ASSERT_TRUE(w.h().stepUntil([&] { return master->aiRemaining == 1 && w.bots(0).size() == 1; }, 20));

    // One frame: the last bot is shot and a bot's blow kills player 2.
    w.bots(0).front()->DamageAI(1000.0f, w.b.player(0));
    // No step lies between this blow and the shot above, so the cleared wave, which gives every
    // player a new body, meets a death, which leads to a respawn of its own. Either path could
    // give player 2 a body, and together they must not give it two.
    bots::strikePlayer(*w.b.w.copyOf(0, 1), 1000.0f);
    ASSERT_TRUE(w.h().stepUntil([&] { return master->currentWave == 2; }, 20));
    w.h().stepSeconds(8.0); // past the dead player's own respawn countdown
    auto deaths = match::intProperty(w.b.w.room(1).localPlayerProperties(), lobby::PlayerProps::Deaths);
    // Shows that the player really died, and just once; without a death the body count below would
    // prove nothing. A missing property reads as -1 and fails as well.
    EXPECT_EQ(deaths.value_or(-1), 1);
    for (int i : {0, 1}) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_EQ(w.timed(i)->currentWave, 2) << "one wave further, not two";
        EXPECT_EQ(w.timed(i)->tallies()[0], (bots::WaveTally{2, 2}));
        int bodies = 0;
        // A killed body may still be there as an object, so those with weKilled set are left out.
        // The name is "P2" for client 1, because names count from one and clients from zero.
        for (PlayerDamage* pd : w.b.e(i).findObjectsOfType<PlayerDamage>())
            bodies += pd->gameObject().name() == "P2" && !pd->weKilled;
        EXPECT_EQ(bodies, 1) << "the player has one body";
        EXPECT_EQ(label(w.timed(i)->survivorsAliveText), "Survivors alive: 2");
    }
}

TEST(TimedWaves, WaveCallsFromAnyoneButTheMasterChangeNothingAndBadValuesAreRefused) {
    WaveWorld w(3, waveRoom(Survival, 1), 2);
    MultiplayerWaveManager* master = w.timed(0);
    // The state to be kept is that of a running wave: two of the first wave's four zombies are
    // out, and the count has arrived.
    ASSERT_TRUE(
        w.h().stepUntil([&] { return master->aiAlive.size() == 2 && master->aiRemaining == 4; }, 1000));
    w.h().step(3);
    struct Seen {
        // Chosen to match the calls sent below: Respawn aims at the two body ids, SetMaxAi at the
        // bot limits, AiSpawned at the bot list and GameOver at `over` and `wins`. A new call in
        // this test needs a field here that it would change.
        int wave, remaining, maxAi, rmmMaxAi, bodyA, bodyB;
        size_t listed;
        double since;
        bool over;
        size_t wins;
        // Every field is compared exactly, so the slightest shift of `since` counts as a change. A
        // NaN taken into it would be noticed too, as NaN is not even equal to itself.
        bool operator==(const Seen&) const = default;
    };
    auto seen = [&](int i) {
        MultiplayerWaveManager* m = w.timed(i);
        return Seen{m->currentWave,
                    m->aiRemaining,
                    m->maxAi,
                    w.b.rmm(i)->maxAi,
                    bodyView(w, 0),
                    bodyView(w, 1),
                    WaveZombieSpectatorManager::instance(w.b.e(i))->players.size(),
                    m->lastTimeWaveEnded,
                    m->isGameOver(),
                    w.b.sounds(i, "Win")};
    };
    const Seen before[] = {seen(0), seen(1)};
    auto unchanged = [&] {
        for (int i : {0, 1})
            EXPECT_TRUE(seen(i) == before[i]) << "client " << i;
    };

    namespace Calls = lobby::RemoteCalls;
    using net::RpcTarget;
    constexpr int kWaves = 2; // the timed waves' view
    net::RoomClient& forger = w.b.w.room(1);
    // Client 1 is not the master. Most of its calls use a buffered target, which keeps them for
    // players who join later, so the join at the end of the test checks that side as well.
    forger.rpc(kWaves, Calls::init, RpcTarget::AllBuffered, {Value(1.0)});
    forger.rpc(kWaves, Calls::SetCurrentWave, RpcTarget::AllBuffered, {Value(int32_t(4)), Value(2.0)});
    forger.rpc(kWaves, Calls::SetAiRemaining, RpcTarget::AllBuffered, {Value(int32_t(99))});
    forger.rpc(kWaves, Calls::SetMaxAi, RpcTarget::AllBufferedViaServer, {Value(int32_t(50))});
    forger.rpc(kWaves, Calls::WaveStarted, RpcTarget::AllBuffered, {Value(int32_t(3))});
    forger.rpc(kWaves, Calls::Respawn, RpcTarget::All);
    forger.rpc(kWaves, Calls::GameOver, RpcTarget::AllBuffered);
    // The id is that of a player's body: a real object, but not a bot. If the call were obeyed,
    // the list of bots would grow.
    forger.rpc(kWaves, Calls::AiSpawned, RpcTarget::AllBuffered, {Value(int32_t(bodyView(w, 0)))});
    w.h().stepSeconds(1.0);
    unchanged();
    // One line for each of the eight calls above, read from the master's own log.
    EXPECT_GE(w.b.h().log(0).countContaining("who is not the master client: ignored"), 8u);

    // Values out of bounds, even from the master, are not taken.
    net::RoomClient& boss = w.b.w.room(0);
    // The time sent along is the current one, so only the wave number can be the reason to refuse:
    // 9 is past the map's five waves.
    boss.rpc(kWaves, Calls::SetCurrentWave, RpcTarget::All,
             {Value(int32_t(9)), Value(master->lastTimeWaveEnded)});
    boss.rpc(kWaves, Calls::SetAiRemaining, RpcTarget::All, {Value(int32_t(-3))});
    boss.rpc(kWaves, Calls::init, RpcTarget::All, {Value(std::numeric_limits<double>::quiet_NaN())});
    boss.rpc(kWaves, Calls::SetMaxAi, RpcTarget::All, {Value(int32_t(-1))});
    w.h().step(3);
    unchanged();
    // Read on client 1, which received the calls, to show that a receiver checks the values even
    // when the master is the sender. Four calls give four refusals.
    EXPECT_EQ(w.b.h().log(1).countContaining("refused"), 4u);

    // A player coming in now is told the master's wave, not the forged one.
    ASSERT_TRUE(w.b.w.join(2, "Arena Wave Survival"));
    MultiplayerWaveManager* late = w.timed(2);
    EXPECT_TRUE(w.h().stepUntil(
        [&] {
            return late->currentWave == master->currentWave &&
                   late->lastTimeWaveEnded == master->lastTimeWaveEnded &&
                   late->aiRemaining == master->aiRemaining && w.b.rmm(2)->maxAi == w.b.rmm(0)->maxAi;
        },
        20));
    // The GameOver sent by client 1 was buffered too and must not end the game for the newcomer.
    EXPECT_FALSE(late->isGameOver());
}

} // namespace
} // namespace brix::test
