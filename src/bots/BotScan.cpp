/*
 * Each scan walks the player list in order and compares distances through closer, so the order of
 * the list decides the result.
 */
#include "bots/BotScan.h"

#include "bots/BotMotion.h"
#include "platform/core/GameObject.h"

namespace brix::bots {

// Players at 5, 3 and 1 m give the one at 3 m.
ObjectRef idleScan(const std::vector<ObjectRef>& players, Vec3 from) {
    ObjectRef best;
    for (const ObjectRef& p : players) {
        if (p && best) {
            if (closer(from, *p, *best)) return p;
        } else {
            // A missing entry drops the best so far: 3 m, missing, 5 m gives the 5 m player.
            best = p;
        }
    }
    return best;
}

ObjectRef attackScan(const std::vector<ObjectRef>& players, Vec3 from, ObjectRef current, bool& switched) {
    switched = false;
    for (const ObjectRef& p : players) {
        if (current && p && closer(from, *p, *current)) {
            switched = true;
            return p;
        }
        // Filling an empty `current` leaves `switched` false.
        if (!current) current = p;
    }
    return current;
}

ObjectRef firstCloser(const std::vector<ObjectRef>& players, Vec3 from, const ObjectRef& current) {
    for (const ObjectRef& p : players)
        if (p && current && closer(from, *p, *current)) return p;
    return {};
}

} // namespace brix::bots
