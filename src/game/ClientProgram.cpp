/*
 * Puts one client together entirely inside its constructor: the engine first, then content,
 * optional durable settings, and the UI, physics, navigation and network systems. Ownership of the
 * content and the binding passes to the engine, so content_ and net_ are plain pointers into what
 * engine_ holds and must not be used after it.
 */
#include "game/ClientProgram.h"

#include "game/GameRegistry.h"
#include "game/SceneNavGeometry.h"
#include "lobby/room_properties.h"
#include "platform/nav/NavSystem.h"
#include "platform/net/NetBinding.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/prefs/SqlitePrefsStore.h"
#include "platform/ui/UiSystem.h"

namespace brix {

ClientProgram::ClientProgram(ClientOptions options) : options_(std::move(options)) {
    engine_ = std::make_unique<Engine>(Engine::Options{options_.seed, options_.name});
    Engine& e = *engine_;
    if (options_.echo) e.log().setEcho(options_.echo, "[" + options_.name + "] ");
    auto content = std::make_unique<ContentLoader>(options_.dataDir,
                                                   options_.registry ? *options_.registry : gameRegistry());
    // Take the raw pointer before the move below, which leaves the local unique_ptr empty.
    content_ = content.get();
    e.setResources(std::move(content));
    if (options_.profileDir) {
        // Store errors (a damaged file moved aside, a failed write) go to the client's log.
        auto store = SqlitePrefsStore::open(*options_.profileDir,
                                            [&e](const std::string& msg) { e.log().error(msg); });
        // A store that does not open is no failure: the engine just keeps the settings store it
        // already has.
        if (store) e.setPrefs(std::move(store));
    }
    installUi(e);
    installPhysics(e, (options_.dataDir / "physics" / "layers.json").string());
    installNav(e).setGeometrySource(collectStaticBoxes);
    net_ = &e.addSystem(std::make_unique<NetBinding>(e, options_.link ? options_.link() : nullptr));
    std::span<const char* const> replacing = lobby::replacingRemoteCalls();
    net_->client().setReplacingMethods(std::vector<std::string>(replacing.begin(), replacing.end()));
}

ClientProgram::~ClientProgram() = default;

} // namespace brix
