// One team of a match as the match manager keeps it: its name ("Team_1", "Team_2", "Zombie",
// set when the manager is created) and its spawn points, set in the map scene. A plain record.
#pragma once

#include "platform/core/Fields.h"

#include <string>
#include <vector>

namespace brix {

struct AllTeams {
    std::string teamName;
    std::vector<ObjectRef> spawnPoints;

    static void describe(StructType<AllTeams>& t) {
        t.field("teamName", &AllTeams::teamName).field("spawnPoints", &AllTeams::spawnPoints);
    }
};

} // namespace brix
