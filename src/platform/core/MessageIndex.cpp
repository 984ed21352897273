/*
 * Keeps a list of receiving components per message name and runs broadcasts over it. A broadcast
 * turns the matching list into targets sorted in tree order, then delivers to them one by one.
 * Handlers may change the scene meanwhile, so add() offers new receivers to every running
 * broadcast, and treeWillShrink() must be called before an object leaves the tree, while the old
 * order can still be read.
 */
#include "platform/core/MessageIndex.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <algorithm>
#include <cstdint>

namespace brix {

namespace {
// The scope counts as under itself. Callers test for a null scope first, because this would answer
// false for it.
bool under(const GameObject* o, const GameObject* scope) {
    for (; o; o = o->parent())
        if (o == scope) return true;
    return false;
}
} // namespace

MessageIndex::MessageIndex() = default;
MessageIndex::~MessageIndex() = default;

void MessageIndex::stampAttached(GameObject& o) {
    o.attachSerial_ = ++serial_;
}

void MessageIndex::add(Component* c) {
    const auto& messages = c->type().messages;
    if (messages.empty()) return;
    for (const auto& [name, handler] : messages)
        receivers_[name].list.push_back(c);
    // Running broadcasts took their targets from the lists when they began, so a new receiver has
    // to be offered to each separately.
    for (size_t d = 0; d < depth_; ++d) {
        Running& r = *running_[d];
        if (messages.count(*r.name)) r.joinLate(&c->gameObject());
    }
}

// Only marks the lists; until compact() the entry stays and broadcasts skip it by its destroyed
// flag. The dirty flag keeps a list from being queued twice.
void MessageIndex::remove(const Component* c) {
    for (const auto& [name, handler] : c->type().messages) {
        auto it = receivers_.find(name);
        if (it == receivers_.end() || it->second.dirty) continue;
        it->second.dirty = true;
        // An unordered_map does not move its elements when it rehashes, so this pointer holds
        // until compact().
        dirty_.push_back(&it->second);
    }
}

void MessageIndex::compact() {
    for (Receivers* r : dirty_) {
        std::erase_if(r->list, [](const Component* c) { return c->isDestroyed(); });
        r->dirty = false;
    }
    dirty_.clear();
}

// Ranks are taken once per broadcast; taking them again after a removal would replace the order it
// began with.
void MessageIndex::treeWillShrink(const std::vector<std::unique_ptr<GameObject>>& roots) {
    for (size_t d = 0; d < depth_; ++d)
        if (!running_[d]->ranked) running_[d]->rankTree(roots);
}

bool MessageIndex::Running::before(const Target& a, const Target& b) const {
    if (ranked) return a.rank < b.rank;
    // Pre-order: an object comes before its descendants (a prefix sorts first), then by sibling.
    auto pa = paths.begin() + a.from, pb = paths.begin() + b.from;
    // For example {0, 2} comes before its child {0, 2, 1}, and both before {1}.
    return std::lexicographical_compare(pa, pa + a.size, pb, pb + b.size);
}

// Indices are gathered from the object up and then reversed: the third child of the first root
// pushes 2, 0 and ends as 0, 2. Offsets are kept instead of pointers because paths may reallocate
// as it grows.
MessageIndex::Target MessageIndex::Running::targetFor(GameObject* o) {
    const auto from = static_cast<uint32_t>(paths.size());
    for (GameObject* p = o; p; p = p->parent())
        paths.push_back(static_cast<uint32_t>(p->siblingIndex()));
    std::reverse(paths.begin() + from, paths.end());
    return {from, static_cast<uint32_t>(paths.size() - from), ObjectRef(o)};
}

void MessageIndex::Running::rankTree(const std::vector<std::unique_ptr<GameObject>>& roots) {
    ranks.clear();
    std::vector<const GameObject*> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back(it->get());
    uint32_t rank = 0;
    scopeFrom = scopeTo = 0;
    // Once the stack is back at this height, the scope's subtree is done. With roots A (the scope,
    // holding B) and D, popping A leaves height 1; B gets rank 1, the height is 1 again, and the
    // range is 0 up to but not including 2.
    size_t scopeMark = SIZE_MAX; // the stack's height below the scope's descendants
    while (!stack.empty()) {
        if (stack.size() == scopeMark) {
            scopeTo = rank;
            scopeMark = SIZE_MAX;
        }
        const GameObject* o = stack.back();
        stack.pop_back();
        if (o == scope) {
            scopeFrom = rank;
            scopeMark = stack.size();
        }
        ranks[o] = rank++;
        // Pushed in reverse so that the first child is popped first.
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
            stack.push_back(it->get());
    }
    // The scope was last in the tree, so the stack ran empty before the check in the loop could
    // close the range.
    if (scopeMark != SIZE_MAX) scopeTo = rank;
    for (Target& t : targets) {
        GameObject* o = t.obj.get(); // every target is still in the tree: nothing has left it yet
        t.rank = o ? ranks[o] : 0;
    }
    ranked = true;
}

// A component with a handler was added to `o` while this broadcast runs. The walk this replaces
// would reach `o` if it was in the scene (and in scope) when the broadcast began and its turn has
// not come yet.
void MessageIndex::Running::joinLate(GameObject* o) {
    // If the last stamp was 7 when the broadcast began, attachedBefore is 8, and an object stamped
    // 8 or later waits for the next broadcast.
    if (o->attachSerial_ >= attachedBefore) return;
    for (const Target& t : targets)
        if (t.obj == o) return; // reached or to be reached anyway: delivery walks all its components
    Target t{0, 0, ObjectRef(o)};
    if (ranked) {
        auto it = ranks.find(o);
        // Scope is judged by the recorded range, as the object may have been moved since.
        if (it == ranks.end() || (scope && (it->second < scopeFrom || it->second >= scopeTo))) return;
        t.rank = it->second;
    } else {
        if (scope && !under(o, scope)) return;
        t = targetFor(o);
    }
    if (next < targets.size() && !before(targets[next], t)) return; // its turn has passed
    // Inserting only after the current target leaves next pointing at the same stop.
    auto first = targets.begin() + static_cast<std::ptrdiff_t>(std::min(next + 1, targets.size()));
    targets.insert(std::upper_bound(first, targets.end(), t,
                                    [this](const Target& a, const Target& b) { return before(a, b); }),
                   t);
}

int MessageIndex::broadcast(const std::string& name, const Value& arg, GameObject* scope) {
    auto it = receivers_.find(name);
    if (it == receivers_.end() || it->second.list.empty()) return 0;
    if (depth_ == running_.size()) running_.push_back(std::make_unique<Running>());
    // Held by pointer, so r stays valid when a nested broadcast makes running_ grow.
    Running& r = *running_[depth_];
    r.name = &name;
    r.scope = scope;
    r.attachedBefore = serial_ + 1;
    r.paths.clear();
    r.targets.clear();
    r.next = 0;
    r.ranked = false;
    for (Component* c : it->second.list) {
        if (c->isDestroyed()) continue;
        GameObject* o = &c->gameObject();
        if (!scope || under(o, scope)) r.targets.push_back(r.targetFor(o));
    }
    if (r.targets.size() > 1) {
        auto less = [&r](const Target& a, const Target& b) { return r.before(a, b); };
        // Components of one object have equal paths, so sorting puts them side by side, as
        // std::unique needs.
        std::sort(r.targets.begin(), r.targets.end(), less);
        // An object with several receiving components is one stop.
        auto same = [](const Target& a, const Target& b) { return a.obj == b.obj; };
        r.targets.erase(std::unique(r.targets.begin(), r.targets.end(), same), r.targets.end());
    }

    ++depth_;
    int n = 0;
    for (; r.next < r.targets.size(); ++r.next) {
        // Read by index on each turn, because a handler may have inserted into targets.
        GameObject* o = r.targets[r.next].obj.get();
        if (o && o->activeInHierarchy()) n += o->deliver(name, arg);
    }
    --depth_;
    r.targets.clear();
    r.ranks.clear();
    return n;
}

} // namespace brix
