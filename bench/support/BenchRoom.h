// A room of N client programs on the in-process room service, entered the way the front end
// enters one, for the benchmarks that time a match: every client connects with the default
// characters stored, client 1 creates the room "Bench", the others join it, and each player
// presses a team's join button on the HUD. Each step returns empty on success, else what went
// wrong, so a benchmark can skip with the reason.
#pragma once

#include "game/ClientGroup.h"
#include "lobby/OnlineRoom.h"
#include "lobby/room_properties.h"
#include "platform/net/NetBinding.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace brix::bench {

class BenchRoom {
public:
    explicit BenchRoom(int clients);

    std::string connectAll();
    // Client 1 creates the room with the front end's request for `choice` (its player count, when
    // left at 0, is everyone), the others join, and each loads the map and starts its match.
    std::string createAndJoin(lobby::RoomChoice choice);
    // Client i presses the join button of team(i), one player at a time.
    std::string joinTeams(const std::function<lobby::TeamTitles(int)>& team);
    // All three in turn, the players alternating between the two teams (so the wanted button is
    // always open).
    std::string enterEvenTeams(const lobby::RoomChoice& choice);

    ClientGroup& group() { return group_; }
    int size() const { return group_.size(); }
    Engine& engine(int i) { return group_.client(i).engine(); }
    net::RoomClient& client(int i) { return group_.client(i).net().client(); }
    // Steps until done() holds (false after `frames` frames).
    bool until(const std::function<bool()>& done, int frames = 600);

private:
    bool inMatch(int i);

    ClientGroup group_;
};

// Reports the time of one client frame as `counter`: each iteration of `state` was one lockstep
// frame of `clients` client programs.
void countPerClientFrame(benchmark::State& state, const char* counter, int clients);

} // namespace brix::bench
