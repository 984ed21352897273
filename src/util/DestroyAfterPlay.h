// Destroys its object 0.1 s (scaled time) after the clip of the object's audio source has
// played through. Attached by Audio to every one-shot sound object.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class AudioSource;

class DestroyAfterPlay : public Component {
public:
    ComponentRef<AudioSource> source;

    void start() override;
    static void describe(ComponentType<DestroyAfterPlay>& t) { t.field("source", &DestroyAfterPlay::source); }

private:
    Routine DestroyWhenDone(double seconds);
};

} // namespace brix
