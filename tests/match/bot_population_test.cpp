// The match manager's bot population on the real maps: the master keeps each mode's number of
// bots in the room, mirrored on every client; a death is replaced in the same frame; a new
// master tops the room up after a hand-over; offline missions draw their bots from the room's
// bot folders.
#include "bots/AI.h"
#include "bots/BotWorld.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using lobby::GameModes::YouVsBots;

// The wanted number is checked twice: in the master's own list, then by counting the bots present
// on each client, so a bot that exists on the master but was not mirrored fails here.
TEST(BotPopulation, EachModeKeepsItsNumberOfBotsOnEveryClient) {
    struct Case {
        const char* mode;
        int maxZombies; // the menu writes it for its own modes only (2 otherwise)
        int players;
        int bots;
    };
    // In the first four modes the bot count equals maxZombies. The two survival modes expect none
    // although the room asks for 3. YouVsBots ignores the 0 and goes by players: 1 gives 2, 2
    // gives 4, but 3 gives 5 and not 6.
    for (const Case& c : {Case{"DM", 3, 1, 3}, Case{"TDM", 2, 2, 2}, Case{"Zombies", 1, 2, 1},
                          Case{"GunGame", 2, 1, 2}, Case{"Wave Survival", 3, 2, 0}, Case{"Survival", 3, 2, 0},
                          Case{YouVsBots, 0, 1, 2}, Case{YouVsBots, 0, 2, 4}, Case{YouVsBots, 0, 3, 5}}) {
        SCOPED_TRACE(std::string(c.mode) + " with " + std::to_string(c.players) + " players");
        RoomSpec setup = quietRoom(c.mode);
        setup.maxZombies = c.maxZombies;
        BotWorld b(c.players, setup);
        // Long enough for a surplus to show as well: the counts are compared for equality, so a
        // master that went on spawning past its number would fail.
        b.h().step(30);
        EXPECT_EQ(int(b.rmm(0)->aliveList().size()), c.bots);
        for (int i = 0; i < c.players; ++i)
            EXPECT_EQ(b.botsSeen(i), c.bots) << "client " << i;
        // The first bots of a match are placed at once: none waits hidden.
        for (const ObjectRef& bot : b.rmm(0)->aliveList())
            EXPECT_TRUE(bot && bot->activeSelf());
    }
}

// Where each of the master's bots stood in the frame it was first shown.
class PlacementWatch : public Component {
public:
    // A bot's entry is written once, so later movement does not alter the position kept for it.
    std::vector<std::pair<ObjectRef, Vec3>> placed;
    void lateUpdate() override {
        RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
        // The watch already runs before the room is entered, when there may be no match manager
        // yet.
        if (!rmm) return;
        for (const ObjectRef& bot : rmm->aliveList()) {
            // A hidden bot is skipped without being recorded, so its entry is made in the frame it
            // becomes active, with the position it has then.
            if (!bot || !bot->activeSelf()) continue;
            bool known = false;
            for (const auto& [b, at] : placed)
                known = known || b == bot;
            if (!known) placed.emplace_back(bot, bot->transform().position());
        }
    }
};

TEST(BotPopulation, YouVsBotsPlacesItsBotsAtTheFirstTwoOfTeamTwosThreeSpawnPoints) {
    MatchWorld w(3);
    GameObject* o = w.h().engine(0).createObject("Watch");
    // The watch is created before the room exists and has to outlive the scene change into the
    // match, or the first placements would be missed.
    o->dontDestroyOnLoad = true;
    PlacementWatch* watch = o->addComponent<PlacementWatch>();
    ASSERT_TRUE(w.connectAll());
    ASSERT_TRUE(w.create(0, quietRoom(YouVsBots)));
    ASSERT_TRUE(w.join(1, "Arena"));
    ASSERT_TRUE(w.join(2, "Arena"));
    w.h().step(5);
    const std::vector<ObjectRef>& points = w.rmm(0)->team_2.spawnPoints;
    ASSERT_EQ(points.size(), 3u);
    // Three players make five bots, as in the table of the first test.
    ASSERT_EQ(watch->placed.size(), 5u);
    int atFirstTwo = 0;
    for (const auto& [bot, at] : watch->placed) {
        SCOPED_TRACE(::testing::PrintToString(at));
        EXPECT_GT(Vec3::distance(at, points[2]->transform().position()), 0.5f) << "never the last point";
        // A bot within 1 cm of one of the two points adds one, so five bots give a sum of 5. The
        // sum does not tell how they are split between the points.
        for (int p : {0, 1})
            atFirstTwo += Vec3::distance(at, points[size_t(p)]->transform().position()) < 0.01f;
    }
    EXPECT_EQ(atFirstTwo, 5);
}

TEST(BotPopulation, ADeathIsReplacedInTheSameFrameAndTheNewBotShownTheNext) {
    RoomSpec setup = quietRoom(lobby::GameModes::DM);
    setup.maxZombies = 3;
    BotWorld b(2, setup);
    b.h().step(5);
    RoomMultiplayerMenu* rmm = b.rmm(0);
    ASSERT_EQ(rmm->aliveList().size(), 3u);
    // The view number is read before the kill because it has to identify the bot on both clients,
    // also once the object is gone.
    int victim = BotWorld::viewOf(rmm->aliveList()[1].get());
    // The damage is dealt on the other client's copy, so the death has to cross the network before
    // the master can replace the bot.
    b.copyOn(1, victim)->getComponent<MultiplayerAi>()->DamageAI(150.0f, b.player(1));
    // Stepping stops in the very frame the master's copy disappears. One more step would already
    // show the replacement and the hidden count below would be 0.
    ASSERT_TRUE(b.h().stepUntil([&] { return b.copyOn(0, victim) == nullptr; }, 10));

    // The frame of the death: three listed again, the replacement still hidden.
    ASSERT_EQ(rmm->aliveList().size(), 3u);
    int hidden = 0;
    for (const ObjectRef& bot : rmm->aliveList())
        hidden += bot && !bot->activeSelf();
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(rmm->aiSpawned, 3) << "counted once it is shown";

    b.h().step();
    for (const ObjectRef& bot : rmm->aliveList())
        EXPECT_TRUE(bot && bot->activeSelf());
    // This is a running total of bots shown, not the number alive: three at the start plus one
    // replacement makes 4, while the list still holds 3.
    EXPECT_EQ(rmm->aiSpawned, 4);
    // The replacement is taken from the end of the list, where new bots are appended.
    GameObject* replacement = rmm->aliveList().back().get();
    bool atASpawn = false;
    for (const ObjectRef& p : rmm->AISpawnPoints)
        atASpawn = atASpawn ||
                   Vec3::distance(p->transform().position(), replacement->transform().position()) < 0.05f;
    EXPECT_TRUE(atASpawn) << "at one of the map's bot spawn points";
    b.h().step(2);
    EXPECT_EQ(b.botsSeen(1), 3);
}

TEST(BotPopulation, ANewMasterTopsTheRoomUpAfterAHandOver) {
    RoomSpec setup = quietRoom(lobby::GameModes::DM);
    setup.maxZombies = 2;
    BotWorld b(2, setup);
    b.h().step(5);
    ASSERT_EQ(b.botsSeen(1), 2);
    EXPECT_TRUE(b.rmm(1)->aliveList().empty()) << "only the master lists its bots";

    b.rmm(0)->LeaveRoom();
    // Mastership has to pass first; only then does client 1 start a list of its own, which was
    // empty until now.
    ASSERT_TRUE(b.h().stepUntil([&] { return b.w.room(1).isMasterClient(); }, 20));
    ASSERT_TRUE(b.h().stepUntil([&] { return b.rmm(1)->aliveList().size() == 2; }, 20));
    b.h().step(2);
    EXPECT_EQ(b.botsSeen(1), 2) << "the old master's bots went with it";
    EXPECT_EQ(b.rmm(1)->aiSpawned, 2) << "each placed and shown at once";
    for (const ObjectRef& bot : b.rmm(1)->aliveList()) {
        ASSERT_TRUE(bot);
        EXPECT_TRUE(bot->activeSelf());
        EXPECT_EQ(bot->getComponent<NetworkView>()->ownerActor, b.player(1).actor);
    }
}

TEST(BotPopulation, WithoutSpawnPointsTheMasterSaysSoEachFrameAndSpawnsNothing) {
    RoomSpec setup = quietRoom(lobby::GameModes::DM);
    setup.maxZombies = 1;
    BotWorld b(1, setup);
    b.h().step(3);
    ASSERT_EQ(b.botsSeen(0), 1);
    b.rmm(0)->AISpawnPoints.clear();
    // One bot is alive, so raising the limit to 3 leaves the master two short and gives it a
    // reason to look for a spawn point.
    b.rmm(0)->maxAi = 3;
    size_t before = b.h().log(0).count("[SERVER] NO SPAWNS FOUND");
    b.h().step(4);
    // Four frames give four messages: one a frame, not one for each of the two missing bots, which
    // would make 8.
    EXPECT_EQ(b.h().log(0).count("[SERVER] NO SPAWNS FOUND") - before, 4u);
    EXPECT_EQ(b.botsSeen(0), 1);
}

TEST(BotFolders, SplitAIsNamesTheFoldersUnderWaveAI) {
    using V = std::vector<std::string>;
    EXPECT_EQ(RoomMultiplayerMenu::SplitAIs(""), V{});
    EXPECT_EQ(RoomMultiplayerMenu::SplitAIs("Normal"), V{"WaveAI/Normal"});
    // Empty pieces between or around commas are dropped. The extra parentheses keep the macro from
    // splitting its arguments at the comma inside the braces.
    EXPECT_EQ(RoomMultiplayerMenu::SplitAIs("Normal,,Hard"), (V{"WaveAI/Normal", "WaveAI/Hard"}));
    EXPECT_EQ(RoomMultiplayerMenu::SplitAIs(",Hard,"), V{"WaveAI/Hard"});
}

TEST(BotFolders, AnOfflineMissionDrawsItsBotsFromTheRoomsFoldersAndTheyHuntThePlayer) {
    MatchWorld w(1);
    ASSERT_TRUE(w.createOffline(0, 10, "M1", "M2"));
    w.h().step(3);
    RoomMultiplayerMenu* rmm = w.rmm(0);
    ASSERT_EQ(rmm->aliveList().size(), 1u) << "\"MaxBots\" 1";
    GameObject* bot = rmm->aliveList()[0].get();
    ASSERT_NE(bot, nullptr);
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // folder prefix.
    EXPECT_EQ(bot->templatePath().rfind("WaveAI/Normal/", 0), 0u) << bot->templatePath();
    EXPECT_EQ(bot->getComponent<AI>(), nullptr) << "the single-player bot removed itself in the room";
    MultiplayerAi* ai = bot->getComponent<MultiplayerAi>();
    ASSERT_NE(ai, nullptr);

    // The bot has nobody to hunt until the player joins a team and gets a body, so the body is
    // looked up anew on every step of the wait.
    ASSERT_TRUE(w.pressJoin(0, lobby::TeamTitles::Team1));
    ASSERT_TRUE(w.h().stepUntil([&] { return ai->objectToAttack == w.body(0); }, 20)) << "its one player";
    EXPECT_EQ(ai->state, MultiplayerAi::AiStates::Attack);
}

} // namespace
} // namespace brix::test
