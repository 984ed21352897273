/*
 * Fills one table with the component types of the platform, the game subsystems, the bots and the
 * scene utilities, and hands out the same table to every caller. Each subsystem adds its own types
 * through a register function; types without such a function are added here one by one. A client
 * whose options name another registry does not come here at all.
 */
#include "game/GameRegistry.h"

#include "bots/BotComponents.h"
#include "bots/WaveHumanSpectatorManager.h"
#include "bots/WaveZombieSpectatorManager.h"
#include "lobby/LobbyComponents.h"
#include "match/MatchComponents.h"
#include "menus/MenuComponents.h"
#include "platform/anim/AnimRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavRegistry.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderRegistry.h"
#include "platform/ui/UiRegistry.h"
#include "player/PlayerComponents.h"
#include "player/PlayerViewComponents.h"
#include "progression/ProgressionComponents.h"
#include "util/Audio.h"
#include "util/DestroyAfterPlay.h"
#include "util/DisableAfterXSeconds.h"
#include "util/TimedObjects.h"
#include "util/WaitForDestroy.h"
#include "weapons/WeaponComponents.h"

namespace brix {

const ComponentRegistry& gameRegistry() {
    // A function-local static: the lambda runs at the first call, once even if several threads
    // arrive together, and later calls only return the reference. Being const, the table cannot
    // gain types afterwards, so a new component type has to be added inside the lambda.
    static const ComponentRegistry registry = [] {
        ComponentRegistry r;
        // Platform.
        r.add<AudioSource>().add<NetworkView>();
        registerUiComponents(r);
        registerAnimComponents(r);
        registerRenderComponents(r);
        registerPhysicsComponents(r);
        registerNavComponents(r);
        // Game subsystems.
        registerLobbyComponents(r);
        registerMenuComponents(r);
        registerMatchComponents(r);
        registerPlayerComponents(r);
        registerPlayerViewComponents(r);
        registerProgressionComponents(r);
        registerWeaponComponents(r);
        // Bots.
        r.add<WaveHumanSpectatorManager>().add<WaveZombieSpectatorManager>();
        registerBotComponents(r);
        // Scene utilities.
        r.add<Audio>()
            .add<DestroyAfterPlay>()
            .add<DisableAfterXSecondsV1>()
            .add<DisableAfterXSecondsV3>()
            .add<DisableAfterXSecondsV4>()
            .add<activeGameObject>()
            .add<DestroyAfterGD>()
            .add<AudioWin>()
            .add<PlaySoundScript>()
            .add<WaitForDestroy>();
        return r;
    }();
    return registry;
}

} // namespace brix
