/*
 * Checks the whole command line, then starts the UDP server, serves in passes until the stop flag
 * is set, and takes everything down in order. Nothing is bound until the flags have passed, so a
 * bad one returns 2 without opening a port. With a registry, a RoomRegistry works on the running
 * server and is serviced through the server's pass hook. The registry therefore starts after the
 * server and is gone before it.
 */
#include "ServerCommand.h"

#include "Args.h"
#include "platform/net/EnetServer.h"
#include "platform/net/ServerDirectory.h"
#include "platform/registry/RoomRegistry.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace brix::app {

int runServer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::atomic<bool>& stop) {
    const std::vector<Flag> flags = {
        Flag::text("--bind", "ADDR", "address to listen on", "every address"),
        Flag::whole("--port", "N", "UDP port", 0, 65535, 7777),
        Flag::whole("--max-peers", "N", "connections at once", 1, 4095, 1024),
        Flag::text("--log-level", "L", "error, info or debug", "info"),
        Flag::text("--registry", "URL", "Redis shared with the other servers", ""),
        Flag::text("--public-address", "ADDR", "where clients reach this server", ""),
        Flag::toggle("--help", "print this and exit"),
    };
    Args a(args, flags);
    if (a.helpAsked()) {
        out << kServerUsage;
        return 0;
    }
    net::EnetServerOptions o;
    // The flag's range ends at 65535, so the cast loses nothing. A refused value falls back to the
    // default here, but the ok() check below returns before these options are used.
    o.port = uint16_t(a.whole("--port").value_or(7777));
    o.maxPeers = size_t(a.whole("--max-peers").value_or(1024));
    std::string level = a.text("--log-level").value_or("info");
    // Stray words are reported only if the flags themselves parsed; otherwise the flag's own error
    // comes first.
    if (a.ok() && !a.positional().empty()) {
        err << "brixmoor-server: unexpected argument '" << a.positional().front() << "'\n" << kServerUsage;
        return 2;
    }
    if (!a.ok()) {
        err << "brixmoor-server: " << a.error() << "\n" << kServerUsage;
        return 2;
    }
    if (level != "error" && level != "info" && level != "debug") {
        err << "brixmoor-server: --log-level must be error, info or debug; got '" << level << "'\n";
        return 2;
    }
    if (auto bind = a.text("--bind")) o.bind = *bind;
    std::optional<registry::RedisAddress> redis;
    std::optional<net::Endpoint> publicAddress;
    if (auto url = a.text("--registry")) {
        std::string error;
        redis = registry::parseRedisUrl(*url, error);
        if (!redis) {
            err << "brixmoor-server: " << error << "\n";
            return 2;
        }
        std::string given = a.text("--public-address").value_or("");
        // Other servers send clients to this address, so a registry without one is refused at
        // once.
        if (given.empty()) {
            err << "brixmoor-server: --registry needs --public-address, where clients reach this server\n";
            return 2;
        }
        // The host alone: the port this server listens on (known once bound).
        publicAddress = given.find(':') == std::string::npos ? net::Endpoint{given, 0}
                                                              : net::parseEndpoint(given, error);
        // The host is checked by parsing it again with a stand-by port: "play" becomes host "play"
        // with port 0 and is tested as "play:1". That 1 is thrown away, and port 0 stays as the
        // mark for a port to be filled in after binding.
        if (!publicAddress || !net::parseEndpoint(publicAddress->host + ":1", error)) {
            err << "brixmoor-server: --public-address: " << error << "\n";
            return 2;
        }
    } else if (a.has("--public-address")) {
        // Refused instead of ignored, so nobody believes the address is being published.
        err << "brixmoor-server: --public-address is only for a server with --registry\n";
        return 2;
    }

    net::EnetServer server(o);
    auto line = [&](std::string_view text) {
        char stamp[32];
        // Seconds on the server's clock, padded to nine characters so that lines align: 12.5 is
        // written as "[   12.500] ".
        std::snprintf(stamp, sizeof stamp, "[%9.3f] ", server.now());
        out << stamp << text << std::endl; // one line at a time, for whoever reads it live
    };
    // Set before start() so that the lines logged while starting are not missed.
    if (level != "error") server.setLogger(line);
    std::string error;
    if (!server.start(error)) {
        err << "brixmoor-server: " << error << "\n";
        return 1;
    }
    // At this level no logger is attached, so the line saying where the server listens is written
    // directly; with --port 0 it is the way to learn the port.
    if (level == "error") out << "listening on UDP " << o.bind << ":" << server.port() << std::endl;
    // Declared after the server, so it goes first and leaves the server alone again.
    std::unique_ptr<registry::RoomRegistry> shared;
    if (redis) {
        // Has to wait for start(): with --port 0 the real port is not known earlier, and the
        // registry would be given 0.
        if (publicAddress->port == 0) publicAddress->port = server.port();
        registry::RegistryOptions ro;
        ro.redis = *redis;
        ro.publicAddress = publicAddress->text();
        shared = std::make_unique<registry::RoomRegistry>(server.server(), ro);
        if (level != "error") shared->setLogger(line);
        // The hook holds `shared` by reference, so it must be removed before `shared` is reset.
        server.setPassHook([&](double now) { shared->service(now); });
        shared->start();
    }
    double nextStats = 10;
    // The stop flag is looked at once per pass, so a stop takes effect when the current service
    // call returns.
    while (!stop.load()) {
        server.service(10);
        if (level == "debug" && server.now() >= nextStats) {
            // Moves on by ten from the planned time and not from now, so a late line does not
            // shift later ones: printed at 10.4, the next is still due at 20. After a stall until
            // 35, three passes in a row print a line, and then 40 is next.
            nextStats += 10;
            const net::RoomServerStats& s = server.server().stats();
            line("traffic: " + std::to_string(server.peerCount()) + " connections, " +
                 std::to_string(server.server().roomCount()) + " rooms, " + std::to_string(s.messagesIn) +
                 " messages in, " + std::to_string(s.messagesOut) + " out, " +
                 std::to_string(server.stats().droppedConnects) + " connects without a cookie dropped" +
                 (shared ? ", " + std::to_string(shared->stats().servers) + " other servers with " +
                               std::to_string(shared->stats().remoteRooms) + " rooms"
                         : std::string()));
        }
    }
    // Its rooms leave the other servers' lists before its clients are told.
    if (shared) shared->withdraw(1.0);
    server.shutdown(1000);
    // The hook goes first and the registry second, both while the server still exists, so no pass
    // can call into a destroyed registry.
    server.setPassHook({});
    shared.reset();
    if (level != "error") line("stopped");
    return 0;
}

} // namespace brix::app
