// The hit marker shown when the local player hits a bot: each time its object is shown (from
// hidden) it hides it again `lifeTime` seconds later (scaled time); showing it again while it is
// still shown does not restart the count. On the match manager's hit-marker image.
#pragma once

#include "util/DisableAfterXSeconds.h"

namespace brix {

class DisableHitTexture : public DisableAfterXSeconds {
public:
    DisableHitTexture() { lifeTime = 0.2f; }
    static void describe(ComponentType<DisableHitTexture>& t) { t.base<DisableAfterXSeconds>(); }
};

} // namespace brix
