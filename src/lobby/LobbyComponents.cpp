#include "lobby/LobbyComponents.h"

#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerLobbyComponents(ComponentRegistry& r) {
    (void)r;
}

} // namespace brix
