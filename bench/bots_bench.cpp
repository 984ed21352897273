// The master client's cost per frame with the room's bots, on each map: two client programs in
// a "DM" room, both players with bodies, the match manager keeping N bots (melee and armed, from
// the map's pool) that wander, scan the living players, chase, strike and check their line of
// fire with rays, and shoot. Only the master's frame is timed (the other client is stepped
// untimed), once with no bots and once with 10: the difference is what the bots cost the client
// that runs them. Target on the reference machine: at most 0.3 ms per frame for 10 bots.
#include "bots/MultiplayerAi.h"
#include "game/ClientGroup.h"
#include "lobby/room_properties.h"
#include "match/HudPilot.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/net/NetBinding.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using namespace brix;

const char* const kMaps[] = {"Warehouse", "Docks", "Foundry", "Royale"};

// Stands in for the front end's room entry: on joining a room, pause the dispatch and load the
// room's map, as the lobby does.
class RoomEntry : public Component {
public:
    void OnJoinedRoom() {
        net::RoomClient& c = NetBinding::of(engine())->client();
        const std::string* map =
            c.room() ? net::propertyAs<std::string>(c.room()->properties(), lobby::RoomProps::MapName)
                     : nullptr;
        if (!map) return;
        c.setDispatchPaused(true);
        engine().loadScene(*map);
    }
    static void describe(ComponentType<RoomEntry>& t) { t.message("OnJoinedRoom", &RoomEntry::OnJoinedRoom); }
};

class BotRoom {
public:
    BotRoom() : group_(options()) {}

    // Both clients connect, client 1 makes the room on `map` with `bots` bots, client 2 joins,
    // and both players take a body. Empty on success, else what went wrong.
    std::string enter(const std::string& map, int bots) {
        for (int i = 0; i < 2; ++i) {
            Engine& e = engine(i);
            GameObject* o = e.createObject("RoomEntry");
            o->dontDestroyOnLoad = true;
            o->addComponent<RoomEntry>();
            for (int team = 1; team <= 3; ++team)
                m_PrefsHandler::SetString(e.prefs(), prefkeys::playerCharacter(team),
                                          prefkeys::playerCharacter(team));
            client(i).setNickname("P" + std::to_string(i + 1));
            if (!client(i).connect("bench")) return "cannot connect";
        }
        if (!until([&] { return client(0).inLobby() && client(1).inLobby(); })) return "no lobby";
        net::RoomOptions o;
        o.properties = {{lobby::RoomProps::MapName, Value(map)},
                        {lobby::RoomProps::RoundKills, Value(int32_t(100000))},
                        {lobby::RoomProps::GameMode, Value(lobby::GameModes::DM)},
                        {lobby::RoomProps::Version, Value(int32_t(1))},
                        {lobby::RoomProps::MaxZombies, lobby::botCountValue(bots)},
                        {lobby::RoomProps::WeaponsAllowed, Value("")}};
        o.lobbyKeys = lobby::onlineLobbyKeys();
        if (!client(0).createRoom("Bench", o) || !inMatch(0)) return "cannot create the room";
        if (!client(1).joinRoom("Bench") || !inMatch(1)) return "client 2 cannot join";
        for (int i = 0; i < 2; ++i) {
            HudPilot hud(engine(i));
            if (!hud.pressJoin(lobby::TeamTitles::Team1))
                return "client " + std::to_string(i + 1) + ": " + hud.problem();
            group_.step(3);
        }
        // The bots are placed, have found the players and are at work.
        group_.step(300);
        RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine(0));
        if (!rmm || static_cast<int>(rmm->aliveList().size()) != bots)
            return "the room does not hold its bots";
        now_ = group_.now();
        return {};
    }

    // One lockstep frame; returns the seconds the master's own frame took.
    double frame() {
        group_.network().step(now_);
        now_ += group_.dt();
        auto t0 = std::chrono::steady_clock::now();
        engine(0).tick(group_.dt());
        auto t1 = std::chrono::steady_clock::now();
        engine(1).tick(group_.dt());
        return std::chrono::duration<double>(t1 - t0).count();
    }

private:
    static ClientGroupOptions options() {
        ClientGroupOptions o;
        o.clients = 2;
        return o;
    }
    Engine& engine(int i) { return group_.client(i).engine(); }
    net::RoomClient& client(int i) { return group_.client(i).net().client(); }
    bool until(const std::function<bool()>& done, int frames = 600) {
        for (int f = 0; f < frames; ++f) {
            if (done()) return true;
            group_.step();
        }
        return done();
    }
    bool inMatch(int i) {
        bool ok = until([&] { return RoomMultiplayerMenu::instance(engine(i)) != nullptr; });
        group_.step();
        return ok;
    }

    ClientGroup group_;
    double now_ = 0.0;
};

// Arguments: the map's index, the number of bots.
void BM_MasterFrame(benchmark::State& state) {
    const std::string map = kMaps[state.range(0)];
    const int bots = static_cast<int>(state.range(1));
    BotRoom room;
    if (std::string problem = room.enter(map, bots); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(room.frame());
    state.SetLabel(map + ", " + std::to_string(bots) + " bots");
}
BENCHMARK(BM_MasterFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 10}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

} // namespace
