/*
 * Chooses between local and networked removal: awake settles whether the client is in a room, and
 * start acts on that choice.
 */
#include "util/WaitForDestroy.h"

#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"

namespace brix {

void WaitForDestroy::awake() {
    NetBinding* net = NetBinding::of(engine());
    // Only ever sets the flag, so an escape already true in the scene keeps removal local even in
    // a room.
    if (!net || !net->client().inRoom()) escape = true;
}

void WaitForDestroy::start() {
    if (!escape && getComponent<NetworkView>())
        startRoutine(DestroyForAll(lifeTime));
    else
        engine().destroy(&gameObject(), lifeTime);
}

Routine WaitForDestroy::DestroyForAll(double seconds) {
    co_await wait(seconds);
    // Looked up again, because the view, the connection or the ownership may have changed during
    // the wait.
    NetworkView* view = getComponent<NetworkView>();
    NetBinding* net = NetBinding::of(engine());
    if (view && net && view->isMine()) net->destroy(&gameObject());
}

} // namespace brix
