/*
 * Drives a group of clients from start-up into a running match by stepping them all together and
 * polling until each stage is reached. The stages depend on their order: connect and reach the
 * lobby, create and join the room, then press the team buttons. A component put into each engine
 * before connecting answers the room join by loading the map, and the wait for the match menu
 * relies on that load. The first failure comes back as text and ends the sequence.
 */
#include "BenchRoom.h"

#include "match/HudPilot.h"
#include "match/RoomMultiplayerMenu.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

namespace brix::bench {

namespace {

// Stands in for the front end's room entry: on joining a room, pause the dispatch and load the
// room's map, as the lobby does.
class RoomEntry : public Component {
public:
    void OnJoinedRoom() {
        net::RoomClient& c = NetBinding::of(engine())->client();
        const std::string* map =
            c.room() ? net::propertyAs<std::string>(c.room()->properties(), lobby::RoomProps::MapName)
                     : nullptr;
        // Without a room or a map name nothing loads, so the wait in inMatch runs out and reports
        // failure.
        if (!map) return;
        c.setDispatchPaused(true);
        engine().loadScene(*map);
    }
    static void describe(ComponentType<RoomEntry>& t) { t.message("OnJoinedRoom", &RoomEntry::OnJoinedRoom); }
};

ClientGroupOptions options(int n) {
    ClientGroupOptions o;
    o.clients = n;
    return o;
}

} // namespace

BenchRoom::BenchRoom(int clients) : group_(options(clients)) {}

// Tests before each step and once more after the last, so 600 frames allow 601 tests and a
// condition that already holds costs no step.
bool BenchRoom::until(const std::function<bool()>& done, int frames) {
    for (int f = 0; f < frames; ++f) {
        if (done()) return true;
        group_.step();
    }
    return done();
}

bool BenchRoom::inMatch(int i) {
    bool ok = until([&] { return RoomMultiplayerMenu::instance(engine(i)) != nullptr; });
    group_.step(); // the manager and the HUD have started
    return ok;
}

std::string BenchRoom::connectAll() {
    for (int i = 0; i < size(); ++i) {
        Engine& e = engine(i);
        GameObject* o = e.createObject("RoomEntry");
        // Must outlive the loadScene call that its own component makes.
        o->dontDestroyOnLoad = true;
        o->addComponent<RoomEntry>();
        // What the lobby stores on a first start: the default character of each team.
        for (int team = 1; team <= 3; ++team)
            m_PrefsHandler::SetString(e.prefs(), prefkeys::playerCharacter(team),
                                      prefkeys::playerCharacter(team));
        client(i).setNickname("P" + std::to_string(i + 1));
        if (!client(i).connect("bench")) return "cannot connect";
    }
    if (!until([&] {
            for (int i = 0; i < size(); ++i)
                if (!client(i).inLobby()) return false;
            return true;
        }))
        return "no lobby";
    return {};
}

std::string BenchRoom::createAndJoin(lobby::RoomChoice choice) {
    if (choice.maxPlayers == 0) choice.maxPlayers = size();
    // Client 0 has to be in its match first, since the others join by name a room that must
    // already exist.
    if (!client(0).createRoom("Bench", lobby::onlineRoomOptions(choice)) || !inMatch(0))
        return "cannot create the room";
    for (int i = 1; i < size(); ++i)
        if (!client(i).joinRoom("Bench") || !inMatch(i))
            return "client " + std::to_string(i + 1) + " cannot join";
    return {};
}

std::string BenchRoom::joinTeams(const std::function<lobby::TeamTitles(int)>& team) {
    for (int i = 0; i < size(); ++i) {
        HudPilot hud(engine(i));
        if (!hud.pressJoin(team(i))) return "client " + std::to_string(i + 1) + ": " + hud.problem();
        group_.step(3);
    }
    return {};
}

// With 5 clients, indices 0, 2 and 4 go to Team1, 1 and 3 to Team2.
std::string BenchRoom::enterEvenTeams(const lobby::RoomChoice& choice) {
    std::string problem = connectAll();
    if (problem.empty()) problem = createAndJoin(choice);
    if (problem.empty())
        problem =
            joinTeams([](int i) { return i % 2 == 0 ? lobby::TeamTitles::Team1 : lobby::TeamTitles::Team2; });
    return problem;
}

void countPerClientFrame(benchmark::State& state, const char* counter, int clients) {
    // An inverted rate is time divided by count: 1000 iterations with 8 clients in 2 s give 2 /
    // 8000 s, or 250 microseconds.
    state.counters[counter] = benchmark::Counter(static_cast<double>(state.iterations()) * clients,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace brix::bench
