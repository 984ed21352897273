// PhysicsWorld: which pairs Bullet looks at: the layer filters and the pairs the game ignores.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

namespace brix {

void PhysicsWorld::setIgnored(const Collider& a, const Collider& b, bool ignore) {
    ColliderEntry* ea = entryOf(a);
    ColliderEntry* eb = entryOf(b);
    // Without an entry there is no seq to store, so a collider unknown to the world leaves the set
    // as it is, and a collider paired with itself is dropped too.
    if (!ea || !eb || ea == eb) return;
    // The smaller seq goes first, so argument order does not matter: seqs 7 and 3 give {3, 7}
    // either way. Both lookups below order their keys alike and would miss entries otherwise.
    std::pair<uint64_t, uint64_t> key{std::min(ea->seq, eb->seq), std::max(ea->seq, eb->seq)};
    if (!ignore) {
        ignoredPairs_.erase(key);
        return;
    }
    ignoredPairs_.insert(key);
    // Drop what Bullet already found between them; the pair is skipped from now on.
    for (ColliderEntry* e : {ea, eb}) {
        // A collider that is part of a body has no object of its own; the pairs then hang on the
        // body's object.
        btCollisionObject* o = e->object ? e->object.get() : e->body ? e->body->body.get() : nullptr;
        if (o && o->getBroadphaseHandle())
            broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(),
                                                                        world_->getDispatcher());
    }
}

bool PhysicsWorld::ignored(const Collider& a, const Collider& b) const {
    ColliderEntry* ea = entryOf(a);
    ColliderEntry* eb = entryOf(b);
    if (!ea || !eb) return false;
    return ignoredPairs_.count({std::min(ea->seq, eb->seq), std::max(ea->seq, eb->seq)}) > 0;
}

bool PhysicsWorld::ignoredEntries(const PhysicsEntry* a, const PhysicsEntry* b) const {
    // With nothing ignored, the whole pair test costs one check.
    if (ignoredPairs_.empty() || !a || !b) return false;
    auto seqs = [](const PhysicsEntry* e, uint64_t* out) -> size_t {
        if (!e->isBody) {
            out[0] = e->seq;
            return 1;
        }
        // A body answers for its parts, and one ignored pair of parts rules out both entries as a
        // whole. The count is held to 8, the size of sa and sb.
        const auto& parts = static_cast<const BodyEntry*>(e)->parts;
        size_t n = std::min<size_t>(parts.size(), 8);
        for (size_t i = 0; i < n; ++i)
            out[i] = parts[i]->seq;
        return n;
    };
    uint64_t sa[8], sb[8];
    size_t na = seqs(a, sa), nb = seqs(b, sb);
    for (size_t i = 0; i < na; ++i)
        for (size_t j = 0; j < nb; ++j)
            if (ignoredPairs_.count({std::min(sa[i], sb[j]), std::max(sa[i], sb[j])})) return true;
    return false;
}

void PhysicsWorld::refreshLayerFilters() {
    auto refresh = [this](btCollisionObject* o, int layer) {
        if (!o || !o->getBroadphaseHandle()) return;
        // The proxy keeps its own copy of the filter bits, so a changed layer table has no effect
        // until they are rewritten. Write them before the refresh: Bullet builds the new proxy
        // from the group and mask in the old one.
        o->getBroadphaseHandle()->m_collisionFilterGroup = layerGroup(layer);
        o->getBroadphaseHandle()->m_collisionFilterMask = static_cast<int>(layers.collisionMask(layer));
        world_->refreshBroadphaseProxy(o);
    };
    for (auto& e : colliders_)
        if (e && e->inWorld && e->object) {
            refresh(e->object.get(), e->layer);
            e->loose = false; // Bullet gave it a new proxy with its true box
        }
    for (auto& b : bodies_)
        if (b && b->inWorld) refresh(b->body.get(), b->layer);
}

bool PhysicsWorld::wantsPair(const btCollisionObject* a, const btCollisionObject* b) const {
    auto* ea = static_cast<const PhysicsEntry*>(a->getUserPointer());
    auto* eb = static_cast<const PhysicsEntry*>(b->getUserPointer());
    return pairCanMeet(ea, eb) && !ignoredEntries(ea, eb);
}

} // namespace brix
