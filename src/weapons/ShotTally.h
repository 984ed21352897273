// What this client's own weapons did, counted for the match's figures: shots (a round, a shotgun
// blast, a launch and a knife swing each count as one) and hits (a player or bot body that one
// of this client's shots damaged; a body struck by several pellets, bullets or blast overlaps in
// one frame counts once). Kept per client program in its engine; nothing in the game reads it.
#pragma once

#include <cstdint>
#include <vector>

namespace brix {
class Engine;
class GameObject;
} // namespace brix

namespace brix::weapons {

class ShotTally {
public:
    static ShotTally& of(Engine& e);

    int64_t shots() const { return shots_; }
    int64_t hits() const { return hits_; }

    void shot() { ++shots_; }
    // `body` took damage from this client's weapons in frame `frame`.
    void hit(const GameObject& body, int64_t frame);

private:
    int64_t shots_ = 0, hits_ = 0;
    int64_t frame_ = -1;
    std::vector<const GameObject*> struck_; // the bodies hit in frame_
};

} // namespace brix::weapons
