// The replicated-object component: marks a scene object as one copy of an object that exists
// on every client of the room, under a view id the room service knows. Carries the owner (the
// actor that controls it; 0 = the room, that is the current master client) and the components
// whose state it streams. The client binding creates these when it spawns copies; game code
// asks them who owns the object and finds objects by view id.
#pragma once

#include "platform/core/ComponentType.h"

#include <vector>

namespace brix {

class Engine;

class NetworkView : public Component {
public:
    int viewId = 0;
    int ownerActor = 0; // 0 = owned by the room (controlled by the master client)
    int creatorActor = 0;
    bool isRoomObject = false;
    std::vector<Value> instantiationData;

    // This client controls the object (its owner, or the master for room objects); asked of the
    // room service, so it follows master hand-overs.
    bool isMine() const;
    void setMine(bool mine) { mine_ = mine; }

    void setViewId(int id);
    // A view placed in a scene carries its id in the data (1..999, the room's block): it is
    // known under that id from its awake, and the master client controls it.
    void awake() override;
    void onDestroy() override;

    // The live copy numbered `viewId` on this client, or nullptr.
    static NetworkView* find(Engine& e, int viewId);

    static void describe(ComponentType<NetworkView>& t) { t.field("viewId", &NetworkView::viewId); }

private:
    bool mine_ = false;
    bool scenePlaced_ = false;
};

} // namespace brix
