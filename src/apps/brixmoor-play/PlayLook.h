// How the game's scenes look in the window: the colours of the maps' surface tags, the bodies
// of the three teams and of the bots, and the marks of the shots: a bullet as a tracer, a
// grenade as a small dark box, an explosion as a growing orange burst.
#pragma once

#include "platform/window/SceneLook.h"

namespace brix::app {

window::SceneLook playLook();

} // namespace brix::app
