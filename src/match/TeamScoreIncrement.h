// Exact increments of the team scores ("Team1Score" ...) and of this player's own counters
// ("Kills", "Deaths"). Each +1 is a compare-and-set: write the local copy's value + 1 on the
// condition that the table still holds that value. When another client's increment got there
// first the service refuses the condition and brings its current value into the local copy; the
// increment is then sent again from that value. Every attempt either lands once or is refused
// once and replaced, so N credited kills raise the score by exactly N however the clients
// interleave. Owned by the match manager, which feeds it the service's refusals; the
// kill-credit code calls RoomMultiplayerMenu::AddTeamScore and AddPlayerScore.
#pragma once

#include "platform/core/Log.h"
#include "platform/net/RoomClient.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brix::match {

class TeamScoreIncrement {
public:
    // Sends one conditional +1 of the room property `key`.
    bool add(net::RoomClient& c, std::string_view key);
    // Sends one conditional +1 of the local player's property `key`. Only this client writes its
    // own table, so the condition fails only when the local copy fell behind the service's.
    bool addLocal(net::RoomClient& c, std::string_view key);
    // A refused change of the room's table (or, with `localTable`, of the local player's) that
    // named `keys`: each refused increment of ours is sent again (a refused condition) or dropped
    // with an error logged (any other refusal). Returns the number of increments sent again.
    int onRefused(net::RoomClient& c, net::ErrorCode code, const std::vector<std::string>& keys, Log& log,
                  bool localTable = false);

    int attempts() const { return attempts_; }

private:
    bool send(net::RoomClient& c, const std::string& key, bool localTable);

    std::set<std::string, std::less<>> keys_;      // room keys this client has incremented
    std::set<std::string, std::less<>> localKeys_; // keys of the local player's table
    int attempts_ = 0;
};

} // namespace brix::match
