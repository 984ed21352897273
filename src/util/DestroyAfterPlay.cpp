/*
 * Times the destruction from the clip's length, read once at start.
 */
#include "util/DestroyAfterPlay.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace brix {

void DestroyAfterPlay::start() {
    source = getComponent<AudioSource>();
    // A 2.4 s clip gives a wait of 2.5 s; without a source or clip the object goes after 0.1 s.
    double length = source && source->clip ? source->clip->length : 0.0;
    startRoutine(DestroyWhenDone(length + 0.1));
}

Routine DestroyAfterPlay::DestroyWhenDone(double seconds) {
    co_await wait(seconds);
    engine().destroy(&gameObject());
}

} // namespace brix
