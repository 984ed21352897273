// Player tests on the real map scenes: N clients in one room of a mode, each with a body in a
// team, past the spawn protection. Reach client i's copy of client j's body and its parts, deliver
// hits as the weapons do (the message "ApplyDamage" sent up from a hit box of the victim's
// copy on the shooter's client), and read counters and ragdolls.
#pragma once

#include "support/MatchWorld.h"

#include <string>
#include <vector>

namespace brix {
class PlayerDamage;
class PlayerNetworkController;
} // namespace brix

namespace brix::test {

class PlayerWorld {
public:
    explicit PlayerWorld(int clients, Harness::Options options = {}) : w(clients, std::move(options)) {}

    // Client 0 makes the room of `mode` on `map`, the others join; client i presses the join
    // button of teams[i] (in order, each seen by all before the next); then, with
    // `pastProtection`, time runs until every copy knows the spawn protection is over.
    bool start(const std::string& mode, const std::vector<lobby::TeamTitles>& teams,
               bool pastProtection = true, const std::string& map = "Warehouse");

    Harness& h() { return w.h(); }
    // Client i's copy of client j's body (its own body when i == j), or nullptr.
    GameObject* copy(int i, int j) { return i == j ? w.body(i) : w.copyOf(i, j); }
    PlayerDamage* pd(int i, int j);
    PlayerNetworkController* pnc(int i, int j);
    // The object of a body part ("HeadBox", "TorsoBox", ...) on client i's copy of j.
    GameObject* part(int i, int j, const std::string& name);
    // Client `shooter`'s weapon strikes the named hit box of the victim's copy for `damage`.
    void hit(int shooter, int victim, const std::string& box, float damage);
    // The health of client j's body on every client, in client order (-1 where there is no copy).
    std::vector<float> health(int j);
    // The local player's integer property (0 when absent).
    int property(int i, const char* key);
    // Ragdolls lying in client i's scene.
    int ragdolls(int i);
    // Client i's player pushes the move keys toward `direction` (world space, as far as its
    // length; zero lets them go), with the run key held for `run`.
    void walk(int i, Vec3 direction, bool run = false);
    // Errors in client i's log that contain `part`.
    size_t errors(int i, const std::string& part);

    MatchWorld w;
};

} // namespace brix::test
