// Cost of one client frame in a room of 16 players: 16 client programs on the in-process room
// service in one "TDM" room on "Warehouse", each with its body in a team, so every client runs
// its own first-person body and 15 remote bodies (interpolating the owner's stream, animated,
// head-look bent toward the owner's look target, their hit boxes following in the physics
// world). "Roaming": every player is played by a pilot of the middle skill that only roams (it
// leaves its weapon alone), so bodies walk, run, turn and jump and the copies have something to
// follow; "Standing": nobody touches the input. The fight is timed in sim_bench.
// Reported per client frame: the lockstep frame divided by the 16 clients.
// Target on the reference machine: under 200 us per client frame while roaming.
#include "game/PilotSkills.h"
#include "game/PlayerPilot.h"
#include "match/RoomMultiplayerMenu.h"
#include "support/BenchRoom.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace brix;

constexpr int kPlayers = 16;

class FullRoom {
public:
    FullRoom() : room_(kPlayers) {}

    // Everyone connects; client 1 makes the room, the others join it; each player in turn joins
    // the smaller team, and, when `roaming`, gets a pilot. Empty on success, else what went wrong.
    std::string enter(bool roaming) {
        std::string problem =
            room_.enterEvenTeams({.mode = lobby::GameModes::TDM, .map = "Warehouse", .killLimit = 1000});
        if (!problem.empty()) return problem;
        std::string error;
        const std::optional<PilotSkills> skills =
            PilotSkills::load(PilotSkills::fileIn(BRIX_DATA_DIR), error);
        if (!skills) return error;
        if (!room_.until([&] {
                for (int i = 0; i < kPlayers; ++i)
                    if (!RoomMultiplayerMenu::instance(room_.engine(i))->Player) return false;
                return true;
            }))
            return "not every player has a body";
        if (roaming)
            for (int i = 0; i < kPlayers; ++i)
                pilots_.push_back(std::make_unique<PlayerPilot>(room_.engine(i), skills->level(3)));
        for (auto& p : pilots_)
            p->setFights(false);
        // Long enough for every body to be everywhere, past its spawn protection and on its way.
        for (int f = 0; f < 400; ++f)
            frame();
        return {};
    }

    void frame() {
        for (auto& p : pilots_)
            p->think(room_.group().dt());
        room_.group().step();
    }

private:
    bench::BenchRoom room_;
    std::vector<std::unique_ptr<PlayerPilot>> pilots_;
};

void playerFrame(benchmark::State& state, bool roaming) {
    FullRoom room;
    if (std::string problem = room.enter(roaming); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    for (auto _ : state)
        room.frame();
    // Seconds per client frame (printed with its prefix: "150us").
    bench::countPerClientFrame(state, "per_client_frame", kPlayers);
}

void BM_PlayerFrameRoaming(benchmark::State& state) {
    playerFrame(state, true);
}
void BM_PlayerFrameStanding(benchmark::State& state) {
    playerFrame(state, false);
}
BENCHMARK(BM_PlayerFrameRoaming)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerFrameStanding)->Unit(benchmark::kMicrosecond);

} // namespace
