// Cost of one lockstep frame of a match room as the room grows: N client programs on the
// in-process room service, all in one "TDM" room on "Warehouse", every player in a team with a
// body that stands still. Reported per client frame (the lockstep frame's time divided by N), so
// a flat figure means the match's per-frame work does not grow with the room. Two states: playing
// (the in-match menu closed) and every player looking at the scoreboard (menu open, rows shown).
// Two kinds of body: the real player body (motor, controller, hit boxes, animation, replication:
// every client runs all N of them, so its frame grows with the room by design) and a placeholder
// body (a network view and three boxes, no components of its own), which leaves the match
// manager and the HUD as the per-frame work. Target on the reference machine, for the placeholder
// body: the cost per client frame grows by no more than 1.5x from 4 to 32 clients.
#include "match/HudPilot.h"
#include "progression/PrefKeys.h"
#include "support/BenchRoom.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

namespace {

using namespace brix;

// The body a room's players had before the player components existed: replicated, standing
// still, with nothing of its own to run each frame.
constexpr const char* kPlaceholderBody = R"({
  "name": "Player", "tag": "Player",
  "components": [{"type": "NetworkView"}],
  "children": [
    {"name": "Body", "position": [0, 0.9, 0], "scale": [0.6, 1.2, 0.35]},
    {"name": "Head", "position": [0, 1.75, 0], "scale": [0.45, 0.45, 0.45]},
    {"name": "LookTarget", "position": [0, 1.6, 10]}
  ]
})";

enum class Bodies { Real, Placeholder };

class Room {
public:
    explicit Room(int n) : room_(n) {}

    // Every client spawns the placeholder body for each team's default character.
    std::string usePlaceholderBodies() {
        for (int i = 0; i < size(); ++i)
            for (auto [t, team] :
                 {std::pair{lobby::TeamTitles::Team1, 1}, std::pair{lobby::TeamTitles::Team2, 2},
                  std::pair{lobby::TeamTitles::TeamZombies, 3}}) {
                std::string err;
                const std::string path = lobby::teamBodyResource(t, prefkeys::playerCharacter(team));
                if (!room_.group().client(i).content().addTemplateText(path, kPlaceholderBody, err))
                    return err;
            }
        return {};
    }

    // Everyone connects, client 1 creates the room, the others join, and each player in turn
    // presses the join button of the smaller team. Empty on success, else what went wrong.
    std::string enter(bool scoreboard) {
        std::string problem =
            room_.enterEvenTeams({.mode = lobby::GameModes::TDM, .map = "Warehouse", .killLimit = 1000});
        if (!problem.empty()) return problem;
        // Long enough for every body to be everywhere and a round of "Ping" refreshes.
        room_.group().step(300);
        for (int i = 0; i < size(); ++i) {
            int bodies = 0; // the own body and the copies ("Remote" once a real body's copy starts)
            for (const char* tag : {"Player", "Remote"})
                for (GameObject* o : engine(i).findObjectsWithTag(tag))
                    bodies += o->parent() == nullptr;
            if (bodies != size())
                return "client " + std::to_string(i + 1) + " sees " + std::to_string(bodies) + " bodies";
        }
        if (scoreboard) {
            for (int i = 0; i < size(); ++i)
                HudPilot(engine(i)).toggleMenu();
            room_.group().step(10);
            for (int i = 0; i < size(); ++i)
                if (!HudPilot(engine(i)).menuOpen()) return "the in-match menu did not open";
        }
        return {};
    }

    void step() { room_.group().step(); }
    int size() const { return room_.size(); }

private:
    Engine& engine(int i) { return room_.engine(i); }

    bench::BenchRoom room_;
};

void roomFrame(benchmark::State& state, bool scoreboard, Bodies bodies) {
    const int n = static_cast<int>(state.range(0));
    Room room(n);
    std::string problem = bodies == Bodies::Placeholder ? room.usePlaceholderBodies() : std::string();
    if (problem.empty()) problem = room.enter(scoreboard);
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    for (auto _ : state)
        room.step();
    bench::countPerClientFrame(state, "ns_per_client_frame", n);
}

void BM_RoomFrame(benchmark::State& state) {
    roomFrame(state, false, Bodies::Real);
}
void BM_RoomFrameScoreboard(benchmark::State& state) {
    roomFrame(state, true, Bodies::Real);
}
void BM_RoomFramePlaceholder(benchmark::State& state) {
    roomFrame(state, false, Bodies::Placeholder);
}
void BM_RoomFrameScoreboardPlaceholder(benchmark::State& state) {
    roomFrame(state, true, Bodies::Placeholder);
}
BENCHMARK(BM_RoomFrame)->RangeMultiplier(2)->Range(1, 32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomFrameScoreboard)->RangeMultiplier(2)->Range(1, 32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomFramePlaceholder)->RangeMultiplier(2)->Range(1, 32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomFrameScoreboardPlaceholder)->RangeMultiplier(2)->Range(1, 32)->Unit(benchmark::kMicrosecond);

} // namespace
