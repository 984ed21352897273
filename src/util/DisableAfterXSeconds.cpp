#include "util/DisableAfterXSeconds.h"

#include "platform/core/Engine.h"

namespace brix {

// Every frame while active a wait of lifeTime would be started; the first of them always ends
// first and its deactivation stops the rest, so one wait from the first active frame behaves
// the same without a routine per frame.
void DisableAfterXSeconds::update() {
    if (counting_) return;
    counting_ = true;
    startRoutine(DisableLater(lifeTime));
}

Routine DisableAfterXSeconds::DisableLater(double seconds) {
    co_await wait(seconds);
    gameObject().setActive(false);
}

} // namespace brix
