// The registry of every component type that scene and template data may name: the platform's
// and the game's. Built once, then only read.
#pragma once

#include "platform/core/ComponentRegistry.h"

namespace brix {

const ComponentRegistry& gameRegistry();

} // namespace brix
