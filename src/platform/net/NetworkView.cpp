/*
 * Keeps a table per engine from view id to view, and tells whether this client controls a view.
 * Ids enter the table through setViewId, which awake also uses for scene views; they leave it on
 * renumbering, on destruction, or when find meets a dead reference.
 */
#include "platform/net/NetworkView.h"

#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"

#include <unordered_map>

namespace brix {

namespace {
// The views of one client program by id.
struct ViewDirectory {
    std::unordered_map<int, ComponentRef<NetworkView>> byId;
};
} // namespace

bool NetworkView::isMine() const {
    NetBinding* b = NetBinding::of(engine());
    if (b && viewId != 0) {
        // The room client's answer wins once it knows the object; mine_ counts only without a
        // binding, without an id, or for an unknown view not placed in a scene.
        if (b->client().object(viewId)) return b->client().isMine(viewId);
        if (scenePlaced_) return b->client().isMasterClient();
    }
    return mine_;
}

void NetworkView::awake() {
    // Spawned copies are numbered by the binding before they wake; only scene views are left.
    if (viewId == 0 || find(engine(), viewId) == this) return;
    scenePlaced_ = true;
    setViewId(viewId);
}

void NetworkView::setViewId(int id) {
    auto& dir = engine().local<ViewDirectory>().byId;
    if (viewId != 0 && viewId != id) {
        auto it = dir.find(viewId);
        // Another view may have taken this id since, so only an entry that still points here is
        // removed.
        if (it != dir.end() && it->second.get() == this) dir.erase(it);
    }
    viewId = id;
    if (id != 0) dir[id] = this;
}

void NetworkView::onDestroy() {
    auto& dir = engine().local<ViewDirectory>().byId;
    auto it = dir.find(viewId);
    if (it != dir.end() && it->second.get() == this) dir.erase(it);
}

NetworkView* NetworkView::find(Engine& e, int viewId) {
    auto& dir = e.local<ViewDirectory>().byId;
    auto it = dir.find(viewId);
    if (it == dir.end()) return nullptr;
    NetworkView* v = it->second.get();
    if (!v) dir.erase(it);
    return v;
}

} // namespace brix
