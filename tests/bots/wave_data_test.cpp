// The wave data of the maps, checked when a map loads: every map as shipped carries both wave
// managers with waves whose bot kinds exist, and a map whose waves name an unknown kind, a
// negative count or no wave at all does not load: the error names the map and the wave.
#include "bots/BotKinds.h"
#include "bots/MultiplayerWaveManager.h"
#include "bots/m_WaveManager.h"
#include "game/ClientProgram.h"
#include "lobby/room_properties.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

const char* const kMaps[] = {"Warehouse", "Docks", "Foundry", "Royale"};

TEST(WaveData, EveryMapCarriesBothWaveManagersWithWavesOfKnownBots) {
    for (const char* map : kMaps) {
        SCOPED_TRACE(map);
        // A new client for each map, so that the log and the objects found belong to this map
        // alone.
        ClientProgram client{ClientOptions{}};
        Engine& e = client.engine();
        ASSERT_TRUE(e.loadScene(map));
        // One frame is run before the checks, so that whatever the first frame logs is seen as
        // well.
        e.tick(0.02f);
        ASSERT_EQ(e.sceneName(), map);
        EXPECT_EQ(e.log().errors(), std::vector<std::string>{});

        GameObject* network = e.findWithTag("Network");
        ASSERT_NE(network, nullptr);
        auto* waves = network->getComponent<m_WaveManager>();
        ASSERT_NE(waves, nullptr) << "the configured waves sit on the network object";
        ASSERT_FALSE(waves->WaveList.empty());
        // Folder can name several folders in one string, parted by commas. Each name has to lead
        // to at least one bot template, or a wave could pick a folder with nothing to send.
        for (const WaveConfig& w : waves->WaveList)
            for (const std::string& f : lobby::parseBotFolders(w.Folder))
                EXPECT_FALSE(bots::botTemplatesIn(e, lobby::botFolderResource(f)).empty()) << f;

        auto timed = e.findObjectsOfType<MultiplayerWaveManager>(true);
        ASSERT_EQ(timed.size(), 1u) << "the timed waves sit beside the network object";
        EXPECT_NE(&timed[0]->gameObject(), network);
        EXPECT_FALSE(timed[0]->zombieWaves.empty());
        EXPECT_EQ(timed[0]->waveSpawnPoints.size(), e.findObjectsWithTag("waveSpawn").size())
            << "the waves come from the map's bot spawn points";
        // Equal sizes alone would let a dead reference or a wrong object through, so each point is
        // looked at too.
        for (const ObjectRef& p : timed[0]->waveSpawnPoints)
            EXPECT_TRUE(p && p->tag() == "waveSpawn");
    }
}

// A map of its own in a data folder that shares the game's resources.
struct BadMap {
    // Declared before the client, so it is destroyed after it: the data folder outlives the
    // program that reads from it.
    TempDataDir dir{"brix-wave-data"};
    std::unique_ptr<ClientProgram> client;
    explicit BadMap(const std::string& components) {
        namespace fs = std::filesystem;
        fs::create_directory_symlink(fs::path(BRIX_DATA_DIR) / "resources", dir.path() / "resources");
        fs::create_directory_symlink(fs::path(BRIX_DATA_DIR) / "physics", dir.path() / "physics");
        // The text given by the test is put inside a JSON array, so two managers have to be joined
        // with a comma. W1 is the one spawn point in the scene.
        dir.write("scenes/Ashes.json", R"({"objects": [
            {"name": "W1", "tag": "waveSpawn"},
            {"name": "Network", "tag": "Network", "components": [)" +
                                           components + "]}]}");
        ClientOptions o;
        o.dataDir = dir.path();
        client = std::make_unique<ClientProgram>(o);
    }
    // The error of loading the map; empty when it loaded.
    std::string load() {
        Engine& e = client->engine();
        e.loadScene("Ashes");
        e.tick(0.02f);
        // The scene's name after a tick decides whether the map loaded, not what loadScene
        // returns. A map that failed without logging gives "(no error)", so that it is not taken
        // for one that loaded, which gives an empty text.
        if (e.sceneName() == "Ashes") return {};
        std::vector<std::string> errors = e.log().errors();
        return errors.empty() ? "(no error)" : errors.back();
    }
};

std::string configured(const std::string& waves) {
    return R"({"type": "m_WaveManager", "WaveList": [)" + waves + "]}";
}
std::string timed(const std::string& waves) {
    // W1 exists in the scene BadMap writes, so the reference to the spawn point holds and only the
    // waves can be at fault.
    return R"({"type": "MultiplayerWaveManager", "waveSpawnPoints": ["W1"], "zombieWaves": [)" + waves + "]}";
}
const std::string kGoodWave = R"({"SpawnAmount": 3, "Folder": "Normal"})";
const std::string kGoodTimed =
    R"({"msg": "one", "Ai": [{"prefab": "WaveAI/Normal/Zombie", "numberToSpawn": 2}]})";

TEST(WaveData, AMapWithBadWavesDoesNotLoadAndTheErrorNamesTheMapAndTheWave) {
    struct Case {
        const char* what;
        std::string components;
        std::vector<std::string> said; // parts of the error
    };
    // Some cases put good waves before the bad one, to show that the error points at the right
    // one. The path counts from 0 and the wave number from 1: a bad second wave is both
    // "WaveList[1]" and "wave 2".
    const std::vector<Case> cases = {
        {"no configured wave", configured(""), {"Ashes", "WaveList", "no wave"}},
        {"an unknown bot folder",
         configured(kGoodWave + R"(, {"SpawnAmount": 4, "Folder": "Normal,Ghosts"})"),
         {"Ashes", "WaveList[1].Folder", "wave 2", "Ghosts"}},
        {"a folder without bots",
         configured(R"({"SpawnAmount": 4, "Folder": "Corpses"})"),
         {"Ashes", "wave 1", "Corpses"}},
        {"a folder list naming nothing",
         configured(R"({"SpawnAmount": 4, "Folder": ",,"})"),
         {"Ashes", "wave 1", "no bot folder"}},
        {"a negative configured count",
         configured(kGoodWave + "," + kGoodWave + R"(, {"SpawnAmount": -3})"),
         {"Ashes", "WaveList[2].SpawnAmount", "wave 3", "-3"}},
        {"no timed wave", timed(""), {"Ashes", "zombieWaves", "no wave"}},
        {"a timed wave of a kind that is not a bot",
         timed(kGoodTimed + R"(, {"Ai": [{"prefab": "WaveAI/Corpses/ZombieCorpse", "numberToSpawn": 1}]})"),
         {"Ashes", "zombieWaves[1].Ai[0].prefab", "wave 2", "ZombieCorpse"}},
        {"a timed wave of a kind that does not exist",
         timed(R"({"Ai": [{"prefab": "WaveAI/Normal/Ghost", "numberToSpawn": 1}]})"),
         {"Ashes", "zombieWaves[0].Ai[0].prefab", "Ghost"}},
        {"a negative timed count",
         timed(kGoodTimed + R"(, {"Ai": [{"prefab": "WaveAI/Normal/Zombie", "numberToSpawn": -1}]})"),
         {"Ashes", "zombieWaves[1].Ai[0].numberToSpawn", "wave 2", "-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BadMap m(c.components);
        std::string error = m.load();
        ASSERT_FALSE(error.empty()) << "the map loaded";
        for (const std::string& part : c.said)
            EXPECT_NE(error.find(part), std::string::npos) << "'" << part << "' missing from: " << error;
    }
    // The same map with good waves loads.
    BadMap good(configured(kGoodWave) + "," + timed(kGoodTimed));
    EXPECT_EQ(good.load(), "");
}

} // namespace
} // namespace brix::test
