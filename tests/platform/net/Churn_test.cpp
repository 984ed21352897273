// Random sequences of joins, leaves, drops, rejoins, hand-overs, spawns and destroys, checked
// after each run against the server: one master that everyone agrees on, no object without a
// place in the room, and every client's objects exactly the server's.
#include "NetHarness.h"

#include <random>

namespace brix::net::test {
namespace {

constexpr const char* kRoom = "Churn: DM";

// One seeded run: the seed fixes the number of clients, the network's delay and each choice made,
// so a failing seed can be replayed. Choices share one generator, so adding, removing or
// reordering a draw changes what later draws give.
struct ChurnRun {
    explicit ChurnRun(uint64_t seed) : rng(seed), w(options(seed)) {
        std::uniform_int_distribution<int> people(2, 5);
        int n = people(rng);
        for (int i = 0; i < n; ++i)
            w.add("P" + std::to_string(i));
        // Half of the runs keep a place for five seconds and half don't, so rejoins are tried
        // under both rules.
        room.rejoinSeconds = pick(2) ? 5.0f : 0.0f;
    }
    // Static because it runs in the initialiser list, before the object is complete; it needs only
    // the seed.
    static LocalNetworkOptions options(uint64_t seed) {
        LocalNetworkOptions o;
        // Gives a delay of 0, 1 or 2 steps; seed 7 gives 1.
        o.delaySteps = int(seed % 3);
        o.seed = seed;
        return o;
    }
    // Returns 0 to n - 1. n must be at least 1, which is why callers check for an empty list
    // first.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // One random thing a client may do from where it stands.
    void act(TestClient& t) {
        RoomClient& c = *t.client;
        switch (c.state()) {
        case ClientState::Disconnected:
            // The version has to match the one check() looks the room up with.
            c.connect("V2.0");
            return;
        case ClientState::JoinedLobby:
        case ClientState::ConnectedToMaster:
            // Each of the three ways in has a one in three chance: 1/3 to create, then half of the
            // remaining 2/3 each. All use the same room name, so clients collide on it.
            if (pick(3) == 0) {
                c.createRoom(kRoom, room);
            } else if (pick(2) == 0) {
                c.rejoinRoom(kRoom);
            } else {
                c.joinRoom(kRoom);
            }
            return;
        case ClientState::Joined:
            break;
        // A client in the middle of a change of state is left to finish it.
        default:
            return;
        }
        const ClientRoom& r = *c.room();
        // The ids are gathered before any action, so a destroy doesn't happen while the objects
        // are being walked.
        std::vector<int32_t> mine;
        for (const auto& [id, o] : r.objects())
            if (c.isMine(id)) mine.push_back(id);
        // Values 8 and 9 do nothing, as do draws whose condition fails, such as a master's spawn
        // by another client.
        switch (pick(10)) {
        case 0:
        case 1:
            c.spawn("Characters/Team1/Swat", {}, {}, {}, false, 1 + pick(3));
            break;
        case 2:
            if (c.isMasterClient()) c.spawn("WaveAI/Normal/Bot", {}, {}, {}, true);
            break;
        case 3:
        case 4:
            if (!mine.empty()) c.destroy(mine[size_t(pick(int(mine.size())))]);
            break;
        case 5: {
            // The pick may be the caller itself, and the caller needn't be the master.
            const RoomMember& m = r.members()[size_t(pick(int(r.members().size())))];
            c.setMasterClient(m.player);
            // The hand-over and a destroy in one frame: the server may refuse the destroy.
            if (!mine.empty() && pick(2)) c.destroy(mine.front());
            break;
        }
        case 6:
            c.leaveRoom(pick(2) == 0);
            break;
        case 7:
            w.net.dropLink(t.linkId);
            break;
        default:
            break;
        }
    }

    void run() {
        // Makes 20 to 49 rounds with 0 to 2 frames between them, so new actions often overtake
        // messages still under way.
        int steps = 20 + pick(30);
        for (int s = 0; s < steps; ++s) {
            for (auto& t : w.clients)
                if (pick(3) == 0) act(*t);
            w.frames(pick(3));
        }
        w.frames(8); // everything in flight lands
    }

    std::mt19937_64 rng;
    NetWorld w;
    RoomOptions room;
};

// Returns the first disagreement found, or an empty string. It is meant for a settled network, so
// call it after run(): messages in flight would look like differences.
std::string check(ChurnRun& run) {
    const RoomServer& server = run.w.net.server();
    // The server's own state comes first because the clients are then measured against it.
    std::vector<std::string> problems = server.checkInvariants();
    if (!problems.empty()) return "server: " + problems.front();
    const ServerRoom* room = server.findRoom("V2.0", Region::Eu, kRoom);
    for (size_t i = 0; i < run.w.clients.size(); ++i) {
        TestClient& t = *run.w.clients[i];
        std::string who = "client " + std::to_string(i) + ": ";
        RoomClient& c = *t.client;
        // A client outside the room must have cleared its scene, whether it left or lost its link.
        if (!c.inRoom()) {
            if (!t.host.live.empty()) return who + "objects left after leaving the room";
            continue;
        }
        if (!room) return who + "in a room the server no longer has";
        const ServerMember* m = room->member(c.localPlayer().actor);
        // A member can stay listed as inactive, so being found isn't enough for a client that
        // believes it is in the room.
        if (!m || m->inactive) return who + "not an active member on the server";
        if (c.masterClient().actor != room->master) return who + "disagrees about the master";
        // Sets make the comparison independent of order: the server's objects, the client's record
        // of them and the copies in its scene.
        std::set<int32_t> server_ids, client_ids, host_ids;
        for (const auto& [id, o] : room->objects())
            server_ids.insert(id);
        for (const auto& [id, o] : c.room()->objects())
            client_ids.insert(id);
        for (const auto& [id, s] : t.host.live)
            host_ids.insert(id);
        if (client_ids != server_ids) return who + "objects differ from the server's";
        if (host_ids != server_ids) return who + "scene copies differ from the server's";
        // Looking up each id on the server is sound only because the sets were found equal above.
        // The test works both ways: a client may neither miss an object it controls nor claim
        // another's.
        for (const auto& [id, o] : c.room()->objects())
            if (c.isMine(id) != (room->controllerOf(*room->objectByView(id)) == c.localPlayer().actor))
                return who + "disagrees about who controls object " + std::to_string(id);
    }
    if (room) {
        // Each match adds one. A room left with inactive members alone would count 0 and fail as
        // well.
        int masters = 0;
        for (const ServerMember& m : room->members())
            masters += !m.inactive && m.actor == room->master;
        if (masters != 1) return "the room has " + std::to_string(masters) + " active masters";
        // An inactive owner is accepted here, since only its place in the room matters.
        for (const auto& [id, o] : room->objects())
            if (!o.roomOwned && !room->member(o.owner))
                return "object " + std::to_string(id) + " has no owner";
    }
    return {};
}

TEST(Churn, EveryRandomSequenceEndsWithOneAgreedMasterAndEqualObjectsEverywhere) {
    for (uint64_t seed = 1; seed <= 1000; ++seed) {
        // Each seed gets a new network, so nothing carries over from the run before.
        ChurnRun run(seed);
        run.run();
        std::string problem = check(run);
        ASSERT_TRUE(problem.empty()) << "seed " << seed << ": " << problem;
    }
}

} // namespace
} // namespace brix::net::test
