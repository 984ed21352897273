/*
 * Runs several game clients side by side and lets a test act on and look into each of them.
 * start() brings them into one room and waits for the players' bodies; the other methods are of
 * use after that. Where two indices are taken, the first is the client whose world is searched and
 * the second the player whose body is meant. These lookups begin at copy() and pass on its null
 * when that client has no such body.
 */
#include "PlayerWorld.h"

#include "match/RoomMultiplayerMenu.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"

namespace brix::test {

// False means that entering or a join failed, or that the bodies did not appear in time. Clients
// beyond the end of teams enter the room but join no team. The list should not be longer than the
// number of clients, as the wait asks for a body for each entry.
bool PlayerWorld::start(const std::string& mode, const std::vector<lobby::TeamTitles>& teams,
                        bool pastProtection, const std::string& map) {
    RoomSpec setup;
    setup.mode = mode;
    setup.map = map;
    if (!w.enterAll(setup)) return false;
    for (int i = 0; i < h().size() && i < int(teams.size()); ++i) {
        if (!w.pressJoin(i, teams[size_t(i)])) return false;
        h().step(4);
    }
    // Every client must see every joined player: three clients and two teams make six pairs.
    // Waiting for spawn protection to end gets 400 steps instead of 20.
    bool ok = h().stepUntil(
        [&] {
            for (int i = 0; i < h().size(); ++i)
                for (int j = 0; j < int(teams.size()); ++j)
                    if (!pnc(i, j) || (pastProtection && pnc(i, j)->IsSpawnProtected)) return false;
            return true;
        },
        pastProtection ? 400 : 20);
    return ok;
}

PlayerDamage* PlayerWorld::pd(int i, int j) {
    GameObject* b = copy(i, j);
    return b ? b->getComponent<PlayerDamage>() : nullptr;
}

PlayerNetworkController* PlayerWorld::pnc(int i, int j) {
    GameObject* b = copy(i, j);
    return b ? b->getComponent<PlayerNetworkController>() : nullptr;
}

// Searches depth first, the body itself included. Children are taken from the end of the list, so
// of several parts with the same name a later sibling is found first.
GameObject* PlayerWorld::part(int i, int j, const std::string& name) {
    GameObject* b = copy(i, j);
    if (!b) return nullptr;
    GameObject* found = nullptr;
    std::vector<GameObject*> stack{b};
    while (!stack.empty() && !found) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->name() == name) found = o;
        for (const auto& c : o->children())
            stack.push_back(c.get());
    }
    return found;
}

// The damage goes to the shooter's copy of the victim, and the message climbs from the hit part to
// its parents. An unknown part does nothing, so a test should check the health as well.
void PlayerWorld::hit(int shooter, int victim, const std::string& box, float damage) {
    if (GameObject* o = part(shooter, victim, box)) o->sendMessageUpwards("ApplyDamage", Value(damage));
}

std::vector<float> PlayerWorld::health(int j) {
    std::vector<float> out;
    for (int i = 0; i < h().size(); ++i) {
        PlayerDamage* p = pd(i, j);
        // -1 marks a client without that body, which keeps it apart from a player at 0.
        out.push_back(p ? p->currentHp : -1.0f);
    }
    return out;
}

int PlayerWorld::property(int i, const char* key) {
    const int32_t* v = net::propertyAs<int32_t>(w.room(i).localPlayerProperties(), key);
    // A missing property and a stored 0 give the same answer.
    return v ? *v : 0;
}

int PlayerWorld::ragdolls(int i) {
    int n = 0;
    h().engine(i).forEachObject([&](GameObject& o) { n += o.name() == "PlayerRagdoll"; }, false);
    return n;
}

size_t PlayerWorld::errors(int i, const std::string& part) {
    size_t n = 0;
    // An empty part counts all errors, since every text contains it.
    for (const LogEntry& e : h().log(i).entries())
        n += e.level == LogLevel::Error && e.text.find(part) != std::string::npos;
    return n;
}

void PlayerWorld::walk(int i, Vec3 direction, bool run) {
    GameObject* b = w.body(i);
    // The direction is given in the world, but the axes are relative to the body. For a body
    // turned a quarter to the right, world +x becomes Vertical 1. Without a body both axes are set
    // to 0.
    Vec3 local = b ? b->transform().inverseTransformDirection(direction) : Vec3::zero();
    Input& in = h().input(i);
    in.setAxis("Horizontal", local.x);
    in.setAxis("Vertical", local.z);
    in.setKey(Key::LeftShift, run);
}

} // namespace brix::test
