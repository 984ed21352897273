#include "bots/BotCorpse.h"

#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"

namespace brix {

void BotCorpse::start() {
    // A corpse made outside a room (the single-player bot's) is this client's alone.
    NetworkView* view = getComponent<NetworkView>();
    if (!view || view->viewId == 0 || view->isMine()) startRoutine(RemoveLater());
}

Routine BotCorpse::RemoveLater() {
    co_await wait(lifetime);
    NetworkView* view = getComponent<NetworkView>();
    NetBinding* net = NetBinding::of(engine());
    if (view && view->viewId != 0 && net)
        net->destroy(&gameObject());
    else
        engine().destroy(&gameObject());
}

} // namespace brix
