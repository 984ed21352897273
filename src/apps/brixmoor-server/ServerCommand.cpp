#include "ServerCommand.h"

#include "Args.h"
#include "platform/net/EnetServer.h"

#include <chrono>
#include <cstdio>

namespace brix::app {

int runServer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::atomic<bool>& stop) {
    const std::vector<Flag> flags = {
        Flag::text("--bind", "ADDR", "address to listen on", "every address"),
        Flag::whole("--port", "N", "UDP port", 0, 65535, 7777),
        Flag::whole("--max-peers", "N", "connections at once", 1, 4095, 1024),
        Flag::text("--log-level", "L", "error, info or debug", "info"),
        Flag::toggle("--help", "print this and exit"),
    };
    Args a(args, flags);
    if (a.helpAsked()) {
        out << kServerUsage;
        return 0;
    }
    net::EnetServerOptions o;
    o.port = uint16_t(a.whole("--port").value_or(7777));
    o.maxPeers = size_t(a.whole("--max-peers").value_or(1024));
    std::string level = a.text("--log-level").value_or("info");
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

    net::EnetServer server(o);
    auto line = [&](std::string_view text) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "[%9.3f] ", server.now());
        out << stamp << text << std::endl; // one line at a time, for whoever reads it live
    };
    if (level != "error") server.setLogger(line);
    std::string error;
    if (!server.start(error)) {
        err << "brixmoor-server: " << error << "\n";
        return 1;
    }
    if (level == "error") out << "listening on UDP " << o.bind << ":" << server.port() << std::endl;
    double nextStats = 10;
    while (!stop.load()) {
        server.service(10);
        if (level == "debug" && server.now() >= nextStats) {
            nextStats += 10;
            const net::RoomServerStats& s = server.server().stats();
            line("traffic: " + std::to_string(server.peerCount()) + " connections, " +
                 std::to_string(server.server().roomCount()) + " rooms, " + std::to_string(s.messagesIn) +
                 " messages in, " + std::to_string(s.messagesOut) + " out, " +
                 std::to_string(server.stats().droppedConnects) + " connects without a cookie dropped");
        }
    }
    server.shutdown(1000);
    if (level != "error") line("stopped");
    return 0;
}

} // namespace brix::app
