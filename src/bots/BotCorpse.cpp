#include "bots/BotCorpse.h"

#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"

namespace brix {

void BotCorpse::start() {
    NetworkView* view = getComponent<NetworkView>();
    if (view && view->isMine()) startRoutine(RemoveLater());
}

Routine BotCorpse::RemoveLater() {
    co_await wait(lifetime);
    NetBinding* net = NetBinding::of(engine());
    if (!net || !net->destroy(&gameObject())) engine().destroy(&gameObject());
}

} // namespace brix
