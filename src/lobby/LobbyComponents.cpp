/*
 * Adds the lobby's eight component types to the caller's registry in one chain of calls. LobbyMenu
 * is not among them: it is abstract, and the concrete menu belongs to the level above.
 */
#include "lobby/LobbyComponents.h"

#include "lobby/ConnectMenu.h"
#include "lobby/CreateRoomOffline.h"
#include "lobby/ListHandlerMaxAi.h"
#include "lobby/LoadSceneManager.h"
#include "lobby/ServerChose.h"
#include "lobby/VersionChecker.h"
#include "lobby/loadScene.h"
#include "lobby/scene.h"
#include "platform/core/ComponentRegistry.h"

namespace brix {

void registerLobbyComponents(ComponentRegistry& r) {
    r.add<ConnectMenu>()
        .add<ServerChose>()
        .add<VersionChecker>()
        .add<CreateRoomOffline>()
        .add<ListHandlerMaxAi>()
        .add<LoadSceneManager>()
        .add<scene>()
        .add<loadScene>();
}

} // namespace brix
