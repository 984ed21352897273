// PhysicsWorld: trigger and contact events. After each step the dispatcher's contact manifolds
// say which pairs overlap (a trigger involved) or touch (a simulated body involved); comparing
// them with the previous step gives exits, enters and stays, and new contacts. Events are queued
// and delivered once the world is at rest, so hooks may move, add or destroy anything.
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace brix {

namespace {

// Points closer than this count as touching for contacts.
constexpr float kContactDistance = 0.01f;

// Finds the collider entry behind a contact point. A lone collider is its own part; for a body,
// Bullet's child index picks the part, and an index outside the list falls back to the first. A
// body without parts gives nullptr, which callers have to handle.
ColliderEntry* partOf(PhysicsEntry* e, int index) {
    if (!e->isBody) return static_cast<ColliderEntry*>(e);
    auto& parts = static_cast<BodyEntry*>(e)->parts;
    if (parts.empty()) return nullptr;
    return index >= 0 && size_t(index) < parts.size() ? parts[size_t(index)] : parts.front();
}

Vec3 velocityOf(const PhysicsEntry* e) {
    if (!e->isBody) return Vec3::zero();
    // As the bodies came into the step: the solver has already parted them since.
    return static_cast<const BodyEntry*>(e)->velocityBefore;
}

} // namespace

// Removes an entry from both remembered lists, which hold entry pointers and so must not outlast
// it. Trigger pairs hold collider entries while contacts hold whole entries, so a body passed here
// matches contacts only. Erasing keeps the lists sorted, as collectEvents() needs. Contacts go
// silently, since they have no exit event.
void PhysicsWorld::forgetPairs(const PhysicsEntry* e, bool queueExits) {
    for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
        if (it->a != e && it->b != e) {
            ++it;
            continue;
        }
        if (queueExits) {
            // Only the collider that stays is told.
            Event ev{EventKind::Exit, it->a->collider, it->b->collider, it->a != e, it->b != e, {}, {}};
            queue_.push_back(std::move(ev));
        }
        it = triggerPairs_.erase(it);
    }
    std::erase_if(contacts_, [e](const Contact& c) { return c.a == e || c.b == e; });
}

// Gathers this step's trigger pairs and touches from the manifolds, sorts them, compares them with
// the lists of the step before and queues the differences. The working vectors are members, so
// their storage is reused from step to step. Nothing is called back here; deliverEvents() does
// that.
void PhysicsWorld::collectEvents() {
    std::vector<Pair>& pairs = scratchPairs_;
    pairs.clear();
    std::vector<Touch>& touches = touches_;
    touches.clear();
    btDispatcher* dispatcher = world_->getDispatcher();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        // Bullet can keep a manifold for a pair that is merely near, without points or with points
        // still apart, hence this test and the distance tests below.
        if (points == 0) continue;
        auto* e0 = static_cast<PhysicsEntry*>(m->getBody0()->getUserPointer());
        auto* e1 = static_cast<PhysicsEntry*>(m->getBody1()->getUserPointer());
        if (!e0 || !e1) continue;
        if (isTriggerEntry(e0) || isTriggerEntry(e1)) {
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() >= 0.0f) continue;
                ColliderEntry* c0 = partOf(e0, pt.m_index0);
                ColliderEntry* c1 = partOf(e1, pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                // Ordered by seq, so a pair looks the same whichever body Bullet puts first: 7 and
                // 3 become {3, 7}.
                pairs.push_back(c0->seq < c1->seq ? Pair{c0, c1} : Pair{c1, c0});
            }
        } else if (isDynamicEntry(e0) || isDynamicEntry(e1)) {
            bool touching = false;
            for (int k = 0; k < points && !touching; ++k)
                touching = m->getContactPoint(k).getDistance() < kContactDistance;
            if (!touching) continue;
            // Remembers that the key reverses Bullet's body order, so that the points can be
            // turned to match later.
            bool swapped = e1->seq < e0->seq;
            touches.push_back({swapped ? Contact{e1, e0} : Contact{e0, e1}, m, swapped});
        }
    }
    // Several points or parts can yield the same pair; the merge below needs each pair once and in
    // order.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::stable_sort(touches.begin(), touches.end(),
                     [](const Touch& x, const Touch& y) { return x.key < y.key; });

    // Triggers: exits, then enters, then stays, each in pair order.
    std::vector<Event>& enters = enters_;
    std::vector<Event>& stays = stays_;
    enters.clear();
    stays.clear();
    size_t i = 0, j = 0;
    // Walks both sorted lists together. With old pairs {A, B} and new pairs {B, C}, A is only in
    // the old list and exits, B is in both and stays, and C is only in the new list and enters.
    while (i < triggerPairs_.size() || j < pairs.size()) {
        bool takeOld = j == pairs.size() || (i < triggerPairs_.size() && triggerPairs_[i] < pairs[j]);
        bool takeNew = i == triggerPairs_.size() || (j < pairs.size() && pairs[j] < triggerPairs_[i]);
        if (takeOld) {
            const Pair& p = triggerPairs_[i++];
            queue_.push_back({EventKind::Exit, p.a->collider, p.b->collider, true, true, {}, {}});
        } else if (takeNew) {
            const Pair& p = pairs[j++];
            enters.push_back({EventKind::Enter, p.a->collider, p.b->collider, true, true, {}, {}});
        } else {
            const Pair& p = pairs[j++];
            ++i;
            stays.push_back({EventKind::Stay, p.a->collider, p.b->collider, true, true, {}, {}});
        }
    }
    // Exits went straight into the queue during the merge, so appending here puts enters after
    // them and stays last.
    for (Event& e : enters)
        queue_.push_back(std::move(e));
    for (Event& e : stays)
        queue_.push_back(std::move(e));
    // The new pairs become the remembered ones, and the old list becomes the scratch vector that
    // the next step clears.
    triggerPairs_.swap(pairs);

    // Contacts: an event for each pair that was not touching at the last step.
    std::vector<Contact>& now = scratchContacts_;
    now.clear();
    // One pair may have several manifolds; sorting put them side by side, so each run of equal
    // keys makes one event at most.
    for (size_t t = 0; t < touches.size();) {
        size_t end = t;
        while (end < touches.size() && touches[end].key == touches[t].key)
            ++end;
        const Contact key = touches[t].key;
        now.push_back(key);
        // The search relies on contacts_ being sorted, which holds because it was filled from
        // sorted touches. A pair that parts for a step and meets again counts as new.
        if (!std::binary_search(contacts_.begin(), contacts_.end(), key)) {
            // Velocity of b as seen from a: if a falls at -5 and b stands still, the result is +5.
            // Delivery negates it for b's side.
            Event ev{EventKind::Collision, {}, {}, true, true, velocityOf(key.b) - velocityOf(key.a), {}};
            for (size_t k = t; k < end; ++k) {
                btPersistentManifold* m = touches[k].manifold;
                bool sw = touches[k].swapped;
                for (int q = 0; q < m->getNumContacts(); ++q) {
                    const btManifoldPoint& pt = m->getContactPoint(q);
                    if (pt.getDistance() >= kContactDistance) continue;
                    // c0 and c1 follow Bullet's body order, while key.a and key.b follow seq
                    // order. With sw set, body 0 is key.b, so the indices, points, normal and
                    // colliders are all exchanged to fit the key.
                    ColliderEntry* c0 = partOf(sw ? key.b : key.a, sw ? pt.m_index1 : pt.m_index0);
                    ColliderEntry* c1 = partOf(sw ? key.a : key.b, sw ? pt.m_index0 : pt.m_index1);
                    // Bullet's normal points from body 1 toward body 0.
                    Vec3 normal = fromBt(pt.m_normalWorldOnB);
                    EventPoint ep;
                    Vec3 p0 = fromBt(pt.getPositionWorldOnA()), p1 = fromBt(pt.getPositionWorldOnB());
                    ep.onA = sw ? p1 : p0;
                    ep.onB = sw ? p0 : p1;
                    ep.normal = sw ? -normal : normal;
                    ep.separation = pt.getDistance();
                    ep.ca = sw ? (c1 ? c1->collider : ComponentRef<Collider>())
                               : (c0 ? c0->collider : ComponentRef<Collider>());
                    ep.cb = sw ? (c0 ? c0->collider : ComponentRef<Collider>())
                               : (c1 ? c1->collider : ComponentRef<Collider>());
                    ev.points.push_back(std::move(ep));
                }
            }
            if (!ev.points.empty()) {
                // The parts at the first point stand for the whole event, even if other points
                // involve other parts of the same bodies.
                ev.a = ev.points.front().ca;
                ev.b = ev.points.front().cb;
                queue_.push_back(std::move(ev));
            }
        }
        t = end;
    }
    contacts_.swap(now);
}

// Swaps the queue out before calling any hook, so events queued by a hook wait for the next
// delivery and do not disturb this loop. Each event is told to side a first and then to side b,
// with colliders looked up again each time because a hook may have destroyed one.
void PhysicsWorld::deliverEvents() {
    delivering_.swap(queue_);
    for (Event& ev : delivering_) {
        for (int side = 0; side < 2; ++side) {
            if (side == 0 ? !ev.toA : !ev.toB) continue;
            Collider* self = side == 0 ? ev.a.get() : ev.b.get();
            Collider* other = side == 0 ? ev.b.get() : ev.a.get();
            if (!self || !other) break; // destroyed meanwhile: nobody hears of it
            GameObject& obj = self->gameObject();
            // An inactive object misses the event, but the other side may still hear it.
            if (!obj.activeInHierarchy()) continue;
            uint32_t hook = ev.kind == EventKind::Collision ? HookCollision : HookTrigger;
            Collision collision;
            if (ev.kind == EventKind::Collision) {
                collision.collider = other;
                collision.relativeVelocity = side == 0 ? ev.relativeVelocity : -ev.relativeVelocity;
                for (const EventPoint& p : ev.points) {
                    Collider* mine = side == 0 ? p.ca.get() : p.cb.get();
                    Collider* theirs = side == 0 ? p.cb.get() : p.ca.get();
                    // Each side is told where it met the other's surface.
                    collision.contacts.push_back({side == 0 ? p.onB : p.onA, side == 0 ? p.normal : -p.normal,
                                                  p.separation, mine, theirs});
                }
            }
            // A hook may destroy its own object, which ends the loop through alive. count is fixed
            // beforehand, so components added by a hook are not called for this event, and the
            // fresh size() check covers a list that shrank.
            ObjectRef alive(&obj);
            ComponentRefBase otherAlive(other);
            const auto& comps = obj.components();
            for (size_t k = 0, count = comps.size(); alive && k < count && k < comps.size(); ++k) {
                Component* c = comps[k].get();
                if (c->isDestroyed() || !c->isActiveAndEnabled() || !(c->type().hooks & hook)) continue;
                // An earlier component's hook may have destroyed the other collider, and the calls
                // below dereference it.
                if (!otherAlive.getBase()) break;
                switch (ev.kind) {
                case EventKind::Enter:
                    c->onTriggerEnter(*other);
                    break;
                case EventKind::Stay:
                    c->onTriggerStay(*other);
                    break;
                case EventKind::Exit:
                    c->onTriggerExit(*other);
                    break;
                case EventKind::Collision:
                    c->onCollisionEnter(collision);
                    break;
                }
            }
        }
    }
    // Has to be empty before the next swap, or these events would land in the queue again.
    delivering_.clear();
}

} // namespace brix
