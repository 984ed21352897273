// The spawn-protection barriers of the running scene, per client program: each barrier volume
// enters itself with its team and collider when it wakes (SpawnProtection does so), and a player
// body asks, when it starts, which of them it may pass through. Entries of destroyed barriers
// read as empty and are skipped.
#pragma once

#include "platform/core/Handles.h"

#include <string>
#include <string_view>
#include <vector>

namespace brix {

class Collider;
class Engine;

class SpawnBarriers {
public:
    struct Entry {
        std::string team;
        ComponentRef<Collider> collider;
    };

    static SpawnBarriers& of(Engine& engine);

    void add(std::string team, Collider* collider);
    // The barriers a body of `team` passes through in `mode`: in "TDM" its own team's, in "DM"
    // all of them, in any other mode none.
    std::vector<Collider*> passableFor(std::string_view mode, std::string_view team);

private:
    std::vector<Entry> entries_;
};

} // namespace brix
