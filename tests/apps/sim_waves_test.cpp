// `brixmoor sim` in the wave modes: a "Wave Survival" room plays its configured waves to the
// players' win and a "Survival" room its timed waves to the game over, within the seconds given;
// the report says the wave, the waves cleared, whether the game is over, and per wave the bots
// spawned and killed; a run repeats itself. On the game's data with Warehouse's waves cut to two
// short ones, so a run ends in a few simulated minutes.
#include "SimRun.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace brix::test {
namespace {

namespace fs = std::filesystem;

constexpr int kBotsPerWave = 2;

// The component of `type` somewhere in the object tree `o`.
nlohmann::json* componentOf(nlohmann::json& o, const std::string& type) {
    if (o.contains("components"))
        for (auto& c : o["components"])
            if (c.value("type", "") == type) return &c;
    if (o.contains("children"))
        for (auto& child : o["children"])
            if (nlohmann::json* c = componentOf(child, type)) return c;
    return nullptr;
}

// The game's data with two waves of kBotsPerWave bots in each wave mode on Warehouse.
struct ShortWaves {
    TempDataDir dir{"brix-sim-waves"};

    ShortWaves() {
        fs::copy(BRIX_DATA_DIR, dir.path(), fs::copy_options::recursive);
        const fs::path map = dir.path() / "scenes" / "Warehouse.json";
        nlohmann::json scene = nlohmann::json::parse(std::ifstream(map));
        nlohmann::json* configured = nullptr;
        nlohmann::json* timed = nullptr;
        for (auto& o : scene["objects"]) {
            if (!configured) configured = componentOf(o, "m_WaveManager");
            if (!timed) timed = componentOf(o, "MultiplayerWaveManager");
        }
        if (!configured || !timed) {
            ADD_FAILURE() << "Warehouse has no wave managers to cut short";
            return;
        }
        nlohmann::json wave = {{"SpawnAmount", kBotsPerWave},
                               {"TimeBetweenSpawns", 0.5},
                               {"Folder", "Undead"},
                               {"GunsAllowed", "[WEP02],[WEP05],"}};
        (*configured)["WaveList"] = {wave, wave};
        nlohmann::json timedWave = (*timed)["zombieWaves"][0];
        timedWave["Ai"] = {{{"prefab", "WaveAI/Normal/Zombie"}, {"numberToSpawn", kBotsPerWave}}};
        (*timed)["zombieWaves"] = {timedWave, timedWave};
        std::ofstream(map) << scene.dump(2);
    }
    std::vector<std::string> args(std::vector<std::string> more) const {
        more.insert(more.end(), {"--data-dir", dir.path().string(), "--map", "Warehouse", "--json"});
        return more;
    }
};

TEST(SimWaves, EachWaveModePlaysItsWavesToTheEndWithinTheSecondsGivenAndRepeatsItself) {
    ShortWaves data;
    struct Case {
        std::string mode, end;
    } const cases[] = {{"Wave Survival", "every wave cleared: the players win"},
                       {"Survival", "game over: every wave cleared"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const double seconds = 600;
        const nlohmann::json j = sameTwice(
            simOnGameData, data.args({"--mode", c.mode, "--clients", "2", "--pilot-skill", "5", "--seconds", "600"}));
        ASSERT_EQ(j["ok"], true) << j["errors"];
        EXPECT_EQ(j["game_over"], true) << j["steps"];
        EXPECT_EQ(j["wave_count"], 2);
        EXPECT_EQ(j["waves_completed"], 2);
        EXPECT_EQ(j["wave"], 2) << "the last wave";
        ASSERT_EQ(j["waves"].size(), 2u) << j["waves"];
        for (int w = 0; w < 2; ++w) {
            EXPECT_EQ(j["waves"][w]["wave"], w + 1);
            EXPECT_EQ(j["waves"][w]["spawned"], kBotsPerWave) << j["waves"];
            EXPECT_EQ(j["waves"][w]["killed"], kBotsPerWave) << j["waves"];
            EXPECT_TRUE(anyStep(j, "wave " + std::to_string(w + 1) + " of 2 cleared: 2 bot(s) spawned, 2 killed"))
                << j["steps"];
        }
        // The play ends at the end of the waves, long before the seconds given.
        EXPECT_TRUE(anyStep(j, c.end)) << j["steps"];
        EXPECT_TRUE(anyStep(j, "end of play: the waves are over")) << j["steps"];
        EXPECT_LT(j["sim_seconds"].get<double>(), seconds);
        EXPECT_GE(j["kills_of_bots"].get<int>(), 1) << "the pilots shot the bots";
    }
}

TEST(SimWaves, ARunEndedByItsSecondsReportsTheWavesAsFarAsTheyGot) {
    ShortWaves data;
    for (const std::string mode : {"Wave Survival", "Survival"}) {
        SCOPED_TRACE(mode);
        SimRun r = simOnGameData(data.args({"--mode", mode, "--clients", "2", "--seconds", "3"}));
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json j = r.json();
        EXPECT_EQ(j["game_over"], false);
        EXPECT_EQ(j["waves_completed"], 0);
        EXPECT_EQ(j["wave"], 1);
        EXPECT_EQ(j["wave_count"], 2);
        EXPECT_TRUE(anyStep(j, "wave 1 of 2 comes up")) << j["steps"];
        EXPECT_TRUE(anyStep(j, "] end of play")) << j["steps"];
    }
    // The other modes have no waves.
    const nlohmann::json tdm =
        simOnGameData({"--mode", "TDM", "--clients", "1", "--seconds", "1", "--json"}).json();
    for (const char* key : {"wave", "wave_count", "waves_completed", "game_over"})
        EXPECT_TRUE(tdm[key].is_null()) << key;
    EXPECT_EQ(tdm["waves"], nlohmann::json::array());
}

} // namespace
} // namespace brix::test
