// Cost of one client frame in a room of 16 players: 16 client programs on the in-process room
// service in one "TDM" room on "Warehouse", each with its body in a team, so every client runs
// its own first-person body and 15 remote bodies (interpolating the owner's stream, animated,
// head-look bent toward the owner's look target, their hit boxes following in the physics
// world). "Roaming": every player is played by a pilot of the middle skill that only roams (it
// leaves its weapon alone), so bodies walk, run, turn and jump and the copies have something to
// follow; "Standing": nobody touches the input. The fight is timed in sim_bench.
// Reported per client frame: the lockstep frame divided by the 16 clients.
// Target on the reference machine: under 200 us per client frame while roaming.
#include "game/ClientGroup.h"
#include "game/PilotSkills.h"
#include "game/PlayerPilot.h"
#include "lobby/OnlineRoom.h"
#include "lobby/room_properties.h"
#include "match/HudPilot.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/net/NetBinding.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace brix;

constexpr int kPlayers = 16;

class FullRoom {
public:
    FullRoom() : group_(options()) {}

    // Everyone connects; client 1 makes the room, the others join it, each loading the map once
    // in the room (as the lobby does); each player in turn joins the smaller team, and, when
    // `roaming`, gets a pilot. Empty on success, else what went wrong.
    std::string enter(bool roaming) {
        for (int i = 0; i < kPlayers; ++i) {
            // What the lobby stores on a first start: the default character of each team.
            for (int team = 1; team <= 3; ++team)
                m_PrefsHandler::SetString(engine(i).prefs(), prefkeys::playerCharacter(team),
                                          prefkeys::playerCharacter(team));
            client(i).setNickname("P" + std::to_string(i + 1));
            if (!client(i).connect("bench")) return "cannot connect";
        }
        if (!until([&] {
                for (int i = 0; i < kPlayers; ++i)
                    if (!client(i).inLobby()) return false;
                return true;
            }))
            return "no lobby";
        lobby::RoomChoice choice;
        choice.mode = lobby::GameModes::TDM;
        choice.map = "Warehouse";
        choice.killLimit = 1000;
        choice.maxPlayers = kPlayers;
        for (int i = 0; i < kPlayers; ++i) {
            const bool asked = i == 0 ? client(i).createRoom("Bench", lobby::onlineRoomOptions(choice))
                                      : client(i).joinRoom("Bench");
            if (!asked || !until([&] { return client(i).inRoom(); }))
                return "client " + std::to_string(i + 1) + " is not in the room";
            client(i).setDispatchPaused(true);
            engine(i).loadScene(choice.map);
            if (!until([&] { return RoomMultiplayerMenu::instance(engine(i)) != nullptr; }))
                return "client " + std::to_string(i + 1) + " has no match";
            group_.step(); // the manager and the HUD have started
        }
        std::string error;
        const std::optional<PilotSkills> skills =
            PilotSkills::load(PilotSkills::fileIn(BRIX_DATA_DIR), error);
        if (!skills) return error;
        for (int i = 0; i < kPlayers; ++i) {
            HudPilot hud(engine(i));
            if (!hud.pressJoin(i % 2 == 0 ? lobby::TeamTitles::Team1 : lobby::TeamTitles::Team2))
                return "client " + std::to_string(i + 1) + ": " + hud.problem();
            group_.step(3);
        }
        if (!until([&] {
                for (int i = 0; i < kPlayers; ++i)
                    if (!RoomMultiplayerMenu::instance(engine(i))->Player) return false;
                return true;
            }))
            return "not every player has a body";
        if (roaming)
            for (int i = 0; i < kPlayers; ++i)
                pilots_.push_back(std::make_unique<PlayerPilot>(engine(i), skills->level(3)));
        for (auto& p : pilots_)
            p->setFights(false);
        // Long enough for every body to be everywhere, past its spawn protection and on its way.
        for (int f = 0; f < 400; ++f)
            frame();
        return {};
    }

    void frame() {
        for (auto& p : pilots_)
            p->think(group_.dt());
        group_.step();
    }

private:
    static ClientGroupOptions options() {
        ClientGroupOptions o;
        o.clients = kPlayers;
        return o;
    }
    Engine& engine(int i) { return group_.client(i).engine(); }
    net::RoomClient& client(int i) { return group_.client(i).net().client(); }
    bool until(const std::function<bool()>& done, int frames = 600) {
        for (int f = 0; f < frames && !done(); ++f)
            group_.step();
        return done();
    }

    ClientGroup group_;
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
    state.counters["per_client_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPlayers,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
