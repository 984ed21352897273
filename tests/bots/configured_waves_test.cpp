// The configured waves of "Wave Survival" rooms across clients, on a real map with its shipped
// waves: the countdown, the spacing of spawns and the room's cap, each wave's weapons for
// everybody, the win for every player once and the restart; a late joiner seeing what everyone
// sees; a master leaving mid-wave without a bot lost or doubled; a wave cleared in the frame of a
// player's death.
#include "bots/BotLinks.h"
#include "bots/WaveWorld.h"
#include "match/RoomTables.h"
#include "progression/PrefKeys.h"

#include <gtest/gtest.h>

#include <limits>

namespace brix::test {
namespace {

using lobby::GameModes::WaveSurvival;
// Member pointers that tell hudText which text of a client's HUD to read. The tests treat
// "(hidden)" as the reading of a text that is not on show.
constexpr auto kStarting = &r_GameUIController::m_WaveStartingText;
constexpr auto kWave = &r_GameUIController::m_WaveText;
constexpr auto kZombies = &r_GameUIController::m_ZombiesText;

// The expected weapons come from the same derivation the room menu offers, so the tests hold
// whatever lists the map ships. A wave for which nothing can be derived compares as "(none)".
std::string derived(const WaveConfig& w) {
    return RoomMultiplayerMenu::DeriveWeaponList(w.GunsAllowed).value_or("(none)");
}
// CurrentWave counts from 0, so running(m, 1) means the HUD's "Wave (2/5)". The two flags keep a
// wait from ending early, while the wave is still being loaded or counted down.
bool running(const m_WaveManager* m, int wave) {
    return m->CurrentWave == wave && m->WaveInProgress && !m->LoadingNextWave;
}
// Shorter countdowns between waves on these clients (only a master's count).
void quicken(WaveWorld& w, std::initializer_list<int> clients) {
    for (int i : clients) {
        m_WaveManager* m = w.waves(i);
        // Both values are lowered: the reset value for later countdowns and the time left on the
        // present one. The min never lengthens a countdown already below a second.
        m->TimeBetweenWavesReset = 1.0f;
        m->TimeBetweenWaves = std::min(m->TimeBetweenWaves, 1.0f);
    }
}

TEST(ConfiguredWaves, AWaveCountsDownFromTenThenSpawnsApartUpToTheRoomsCap) {
    struct Case {
        int players;
        int cap; // the match manager's 2 bots a player, at most MaxCapPerScene (5)
    };
    // Two players allow 2 x 2 = 4 bots, below the scene's limit; four would allow 8, which the
    // limit cuts to 5. So one case tests each side of the minimum.
    for (const Case& c : {Case{2, 4}, Case{4, 5}}) {
        SCOPED_TRACE(std::to_string(c.players) + " players");
        WaveWorld w(c.players, waveRoom(WaveSurvival, 2));
        WaveWatch* watch = w.watch(0);
        // The last client is not the master, so the countdown read there has had to reach it from
        // client 0.
        const int viewer = c.players - 1;
        std::vector<std::string> countdown;
        ASSERT_TRUE(w.h().stepUntil(
            [&] {
                std::string t = w.hudText(viewer, kStarting);
                // Keeps one entry for each change of text: hidden readings are skipped, and a text
                // equal to the last entry is the same second seen on a further step.
                if (t != "(hidden)" && (countdown.empty() || countdown.back() != t)) countdown.push_back(t);
                return w.waves(0)->WaveInProgress;
            },
            1000));
        // Entry i must read 10 - i, so ten entries run from 10 down to 1. An eleventh, "0", is
        // accepted but not demanded, as the wave may begin before it is seen.
        ASSERT_GE(countdown.size(), 10u);
        for (size_t i = 0; i < countdown.size(); ++i)
            EXPECT_EQ(countdown[i], "Starting Wave In : " + std::to_string(10 - int(i)));

        const std::vector<WaveConfig>& list = w.waves(0)->WaveList;
        w.h().step(3);
        for (int i = 0; i < c.players; ++i) {
            SCOPED_TRACE("client " + std::to_string(i));
            EXPECT_EQ(w.hudText(i, kWave), "Wave (1/5)");
            EXPECT_EQ(w.hudText(i, kZombies), "Zombies (0/" + std::to_string(list[0].SpawnAmount) + ")");
            EXPECT_EQ(w.hudText(i, kStarting), "(hidden)");
            EXPECT_EQ(w.allowed(i), derived(list[0])) << "the first wave's weapons";
        }

        // The cap holds: spawning pauses while it is reached.
        ASSERT_TRUE(w.h().stepUntil([&] { return watch->mostAlive >= c.cap; }, 1000));
        // Time for a spawn beyond the cap to show itself. Without this wait the checks below would
        // pass at the very moment the cap is reached.
        w.h().stepSeconds(6.0);
        EXPECT_EQ(watch->mostAlive, c.cap);
        // No bot has been killed yet, so the number spawned in total must equal the number alive.
        EXPECT_EQ(w.waves(0)->CurrentSpawnAmount, c.cap);
        for (int i = 0; i < c.players; ++i)
            EXPECT_EQ(w.b.botsSeen(i), c.cap) << "client " << i;
        // The gap may be longer than configured, since spawns fall on whole steps, but not
        // shorter; 1e-4 allows for rounding.
        EXPECT_GE(watch->closestSpawns(), list[0].TimeBetweenSpawns - 1e-4);

        // Cleared: the next countdown starts from 10 again, and the next wave gives its weapons.
        ASSERT_TRUE(
            w.killUntil(viewer, [&] { return w.waves(0)->LoadingNextWave && w.waves(0)->StartTimer; }));
        EXPECT_TRUE(
            w.h().stepUntil([&] { return w.hudText(viewer, kStarting) == "Starting Wave In : 10"; }, 10));
        // Read on the viewer, not the master: both counts of the first wave's tally must have
        // reached its full amount there too.
        EXPECT_EQ(w.waves(viewer)->tallies()[0], (bots::WaveTally{list[0].SpawnAmount, list[0].SpawnAmount}));
        EXPECT_EQ(w.waves(viewer)->wavesCompleted(), 1);
        ASSERT_TRUE(w.h().stepUntil([&] { return running(w.waves(0), 1); }, 1000));
        w.h().step(3);
        for (int i = 0; i < c.players; ++i) {
            EXPECT_EQ(w.allowed(i), derived(list[1])) << "client " << i;
            EXPECT_EQ(w.hudText(i, kWave), "Wave (2/5)") << "client " << i;
        }
    }
}

TEST(ConfiguredWaves, TheLastWaveIsAWinForEveryPlayerOnceAndTheWavesStartAgainFifteenSecondsLater) {
    // Three clients, but only the first two start in the room; client 2 joins after the win.
    WaveWorld w(3, waveRoom(WaveSurvival, 2), 2);
    quicken(w, {0, 1});
    m_WaveManager* master = w.waves(0);
    ASSERT_TRUE(w.killUntil(
        1, [&] { return master->IsCompleted; }, 300));
    // Taken before client 2 joins, so the time spent on joining counts towards the 15 seconds
    // checked below.
    const double won = w.h().now();
    w.h().step(2);
    for (int i : {0, 1}) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_EQ(w.b.storedInt(i, prefkeys::Win), 1);
        EXPECT_EQ(w.b.sounds(i, "Win"), 1u);
        EXPECT_EQ(w.waves(i)->completions(), 1);
        EXPECT_EQ(w.hudText(i, kStarting), "CONGRATS, COMPLETED!!!");
        EXPECT_EQ(w.waves(i)->wavesCompleted(), 5);
        EXPECT_TRUE(w.waves(i)->isGameOver());
        for (size_t k = 0; k < master->WaveList.size(); ++k) {
            int n = master->WaveList[k].SpawnAmount;
            EXPECT_EQ(w.waves(i)->tallies()[k], (bots::WaveTally{n, n})) << "wave " << k + 1;
        }
    }

    // A player who comes in after the win has not won.
    ASSERT_TRUE(w.b.w.join(2, "Arena Wave Survival"));
    std::vector<std::string> restarting;
    ASSERT_TRUE(w.h().stepUntil(
        [&] {
            std::string t = w.hudText(2, kStarting);
            // The prefix filter drops the congratulations and anything else shown first, leaving
            // only the restart countdown, one entry per change.
            if (t.starts_with("Restarting In (") && (restarting.empty() || restarting.back() != t))
                restarting.push_back(t);
            return !master->IsCompleted;
        },
        1500));
    EXPECT_NEAR(w.h().now() - won, 5.0 + 10.0, 0.3) << "5 seconds, then the restart countdown";
    // Must stop the test here if nothing was collected: front() and back() on an empty vector are
    // undefined.
    ASSERT_FALSE(restarting.empty());
    EXPECT_EQ(restarting.front(), "Restarting In (10)");
    EXPECT_EQ(restarting.back(), "Restarting In (0)");

    // The first wave at once, with no countdown.
    ASSERT_TRUE(w.h().stepUntil(
        [&] {
            // Checked inside the wait's condition, so a countdown that appeared only briefly on a
            // client would still fail the test.
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE(w.hudText(i, kStarting).starts_with("Starting Wave In")) << "client " << i;
            return running(master, 0);
        },
        100));
    w.h().step(3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        // The restart clears the waves' progress but not the win: clients 0 and 1 keep their
        // single stored win and completion, while wavesCompleted returns to 0.
        EXPECT_EQ(w.b.storedInt(i, prefkeys::Win), i < 2 ? 1 : 0);
        EXPECT_EQ(w.waves(i)->completions(), i < 2 ? 1 : 0);
        EXPECT_EQ(w.hudText(i, kWave), "Wave (1/5)");
        EXPECT_EQ(w.allowed(i), derived(master->WaveList[0]));
        EXPECT_EQ(w.waves(i)->wavesCompleted(), 0);
        EXPECT_FALSE(w.waves(i)->isGameOver());
        EXPECT_EQ(w.waves(i)->waveNumber(), 1);
    }
}

TEST(ConfiguredWaves, ALateJoinerMidWaveSeesTheSameWaveCountsAndWeapons) {
    WaveWorld w(3, waveRoom(WaveSurvival, 2), 2);
    quicken(w, {0, 1});
    m_WaveManager* master = w.waves(0);
    ASSERT_TRUE(w.killUntil(1, [&] { return running(master, 1); }));
    // With three spawned and one then shot, bots remain alive for the late joiner to be shown.
    ASSERT_TRUE(w.h().stepUntil([&] { return master->CurrentSpawnAmount >= 3; }, 1000));
    w.bots(1).front()->DamageAI(1000.0f, w.b.player(1));
    // The kill count belongs to the current wave: the first wave's kills are no longer in it, so a
    // single shot brings it to exactly 1.
    ASSERT_TRUE(w.h().stepUntil([&] { return master->AmountKilled == 1; }, 20));

    ASSERT_TRUE(w.b.w.join(2, "Arena Wave Survival"));
    EXPECT_TRUE(w.h().stepUntil(
        [&] {
            // The wave goes on spawning while client 2 comes in, so its view is compared with the
            // master's at the same step, not with fixed numbers.
            return w.waves(2)->state() == master->state() && w.b.botsSeen(2) == w.b.botsSeen(0) &&
                   w.hudText(2, kZombies) == w.hudText(0, kZombies);
        },
        50))
        << "within a second of coming in";
    EXPECT_EQ(w.waves(2)->CurrentWave, 1);
    EXPECT_EQ(w.waves(2)->AmountKilled, 1);
    EXPECT_EQ(w.hudText(2, kWave), "Wave (2/5)");
    EXPECT_EQ(w.allowed(2), derived(master->WaveList[1]));
    EXPECT_EQ(w.allowed(2), w.allowed(0));
    EXPECT_EQ(w.b.storedInt(2, prefkeys::Win), 0);
}

TEST(ConfiguredWaves, TheMasterLeavingMidWaveLosesNoBotAndDoublesNone) {
    struct Case {
        const char* how;
        bool dropped; // the connection is lost, with a kill in flight, instead of leaving the room
    };
    for (const Case& c :
         {Case{"leaves the room", false}, Case{"loses its connection as a bot is shot", true}}) {
        SCOPED_TRACE(c.how);
        WaveWorld w(3, waveRoom(WaveSurvival, 2));
        // Watched from client 1, which stays in the room and becomes the master, so the count of
        // bots runs on across the change.
        WaveWatch* watch = w.watch(1);
        m_WaveManager* master = w.waves(0);
        // Copied now, because it is still needed after client 0 has gone.
        const int amount = master->WaveList[0].SpawnAmount;
        ASSERT_TRUE(w.h().stepUntil([&] { return master->CurrentSpawnAmount >= 3; }, 1000));
        w.bots(2).front()->DamageAI(1000.0f, w.b.player(2));
        ASSERT_TRUE(w.h().stepUntil([&] { return master->AmountKilled == 1; }, 20));

        if (c.dropped) {
            // No step runs between this shot and the lost link, so the kill is still on its way
            // when the master vanishes.
            w.bots(2).front()->DamageAI(1000.0f, w.b.player(2));
            w.h().network().dropLink(1); // client 0's link
        } else {
            w.b.rmm(0)->LeaveRoom();
        }
        ASSERT_TRUE(w.h().stepUntil([&] { return w.b.w.room(1).isMasterClient(); }, 50));
        m_WaveManager* next = w.waves(1);
        ASSERT_TRUE(w.killUntil(2, [&] { return running(next, 1); }));
        // A bot spawned again by the new master would push this above the amount; one it left out
        // would keep it below.
        EXPECT_EQ(watch->appeared, amount) << "every bot of the wave, once";
        for (int i : {1, 2}) {
            EXPECT_EQ(w.waves(i)->tallies()[0], (bots::WaveTally{amount, amount})) << "client " << i;
            EXPECT_EQ(w.waves(i)->CurrentWave, 1) << "client " << i;
        }
        // Nothing dead is left standing.
        w.h().step(5);
        for (int i : {1, 2})
            for (MultiplayerAi* a : w.b.e(i).findObjectsOfType<MultiplayerAi>())
                EXPECT_FALSE(a->IsDead) << "client " << i;
    }
}

TEST(ConfiguredWaves, AWaveClearedInTheFrameOfAPlayersDeathEndsOnceAndThePlayerComesBackOnce) {
    WaveWorld w(2, waveRoom(WaveSurvival, 2));
    m_WaveManager* master = w.waves(0);
    // Two bots, so that one kill leaves a single last bot. It is set during the countdown, before
    // anything has spawned.
    master->WaveList[0].SpawnAmount = 2;
    w.b.body(1, {-8, 0, -6});
    ASSERT_TRUE(w.h().stepUntil([&] { return master->CurrentSpawnAmount == 2; }, 1000));
    w.bots(0).front()->DamageAI(1000.0f, w.b.player(0));
    // Also waits until the dead bot is gone, so that front() below can only be the last living
    // one.
    ASSERT_TRUE(w.h().stepUntil([&] { return master->AmountKilled == 1 && w.bots(0).size() == 1; }, 20));

    // One frame: the last bot is shot and a bot's blow kills player 2.
    w.bots(0).front()->DamageAI(1000.0f, w.b.player(0));
    // Strikes the master's copy of client 1's player, with no step since the shot above, so both
    // deaths fall in the same frame.
    bots::strikePlayer(*w.b.w.copyOf(0, 1), 1000.0f);
    ASSERT_TRUE(w.h().stepUntil([&] { return running(master, 1); }, 1000));
    w.h().step(3);
    auto deaths = match::intProperty(w.b.w.room(1).localPlayerProperties(), lobby::PlayerProps::Deaths);
    // A missing property reads as -1, which keeps it apart from a recorded count of 0.
    EXPECT_EQ(deaths.value_or(-1), 1);
    for (int i : {0, 1}) {
        SCOPED_TRACE("client " + std::to_string(i));
        EXPECT_EQ(w.waves(i)->tallies()[0], (bots::WaveTally{2, 2}));
        EXPECT_EQ(w.waves(i)->CurrentWave, 1) << "one wave further, not two";
        int bodies = 0;
        // Counts only living bodies of client 1's player: 0 would mean no return, 2 a double one,
        // and a corpse still lying there does not matter.
        for (PlayerDamage* pd : w.b.e(i).findObjectsOfType<PlayerDamage>())
            bodies += pd->gameObject().name() == "P2" && !pd->weKilled;
        EXPECT_EQ(bodies, 1) << "the player is back, once";
    }
}

TEST(ConfiguredWaves, WaveCallsFromAnyoneButTheMasterChangeNothingAndBadStatesAreRefused) {
    WaveWorld w(3, waveRoom(WaveSurvival, 2), 2);
    m_WaveManager* master = w.waves(0);
    // The room's cap reached: the wave holds still while the calls come.
    ASSERT_TRUE(w.h().stepUntil([&] { return master->CurrentAliveAmount == 4; }, 1000));
    // A copy, not a reference, so later changes to the master's state show up against it.
    const bots::WaveState before = master->state();
    const std::string weapons = w.allowed(0);
    ASSERT_TRUE(w.h().stepUntil([&] { return w.waves(1)->state() == before; }, 10));
    auto unchanged = [&] {
        for (int i : {0, 1}) {
            SCOPED_TRACE("client " + std::to_string(i));
            EXPECT_TRUE(w.waves(i)->state() == before);
            EXPECT_EQ(w.b.storedInt(i, prefkeys::Win), 0);
            EXPECT_EQ(w.b.sounds(i, "Win"), 0u);
            EXPECT_EQ(w.b.sounds(i, "WaveStart"), 1u) << "the first wave's start only";
            EXPECT_EQ(w.waves(i)->completions(), 0);
        }
    };

    namespace Calls = lobby::RemoteCalls;
    using net::RpcTarget;
    constexpr int kNetwork = 1; // the network object's view
    net::RoomClient& forger = w.b.w.room(1);
    // The first value is the wave's index, and 4 is the last of five waves, so it is within
    // bounds: this state has to be turned down for its sender, not its contents.
    const Value::Array finished = {
        Value(int32_t(4)), Value(int32_t(14)), Value(int32_t(14)), Value(int32_t(0)), Value(false),
        Value(true),       Value(int32_t(14)), Value(1.0f),        Value(true),       Value(false),
        Value(0.0f),       Value(int32_t(9)),  Value(int32_t(0)),  Value(true)};
    // The buffered calls are also kept for players who join later, which is why client 2 comes in
    // at the end of the test.
    forger.rpc(kNetwork, Calls::SyncActualDataRPC, RpcTarget::AllBuffered, finished);
    forger.rpc(kNetwork, Calls::SyncRemoveAI, RpcTarget::AllBuffered);
    forger.rpc(kNetwork, Calls::RPCSyncCompleted, RpcTarget::AllBuffered);
    forger.rpc(kNetwork, Calls::RPCResetMode, RpcTarget::All);
    forger.rpc(kNetwork, Calls::SyncWaveStart, RpcTarget::All);
    forger.rpc(kNetwork, Calls::SyncSpawns, RpcTarget::All);
    w.h().stepSeconds(1.0);
    unchanged();
    EXPECT_GE(w.b.h().log(0).countContaining("who is not the master client: ignored"), 6u);

    // Values out of bounds, even from the master, are not taken.
    for (auto [index, bad] : {std::pair{0, Value(int32_t(5))}, std::pair{6, Value(int32_t(-1))},
                              std::pair{7, Value(std::numeric_limits<float>::quiet_NaN())}}) {
        // A fresh copy each time, so exactly one value is wrong in each call and each refusal can
        // be put down to it.
        Value::Array state = finished;
        state[size_t(index)] = bad;
        w.b.w.room(0).rpc(kNetwork, Calls::SyncActualDataRPC, RpcTarget::All, state);
    }
    w.h().step(3);
    unchanged();
    EXPECT_EQ(w.b.h().log(1).countContaining("\"SyncActualDataRPC\" refused"), 3u);

    // A player coming in now is told the master's state, not the forged one it replaced.
    ASSERT_TRUE(w.b.w.join(2, "Arena Wave Survival"));
    EXPECT_TRUE(w.h().stepUntil([&] { return w.waves(2)->state() == master->state(); }, 50));
    EXPECT_FALSE(w.waves(2)->IsCompleted);
    EXPECT_EQ(w.b.storedInt(2, prefkeys::Win), 0);
    EXPECT_EQ(w.allowed(0), weapons);
}

} // namespace
} // namespace brix::test
