#include "ServerCommand.h"

#include "Args.h"
#include "platform/net/EnetServer.h"

#include <chrono>
#include <cstdio>

namespace brix::app {

int runServer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::atomic<bool>& stop) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(a.data());
    Args a(int(argv.size()), argv.data(), 0, {"--bind", "--port", "--max-peers", "--log-level"}, {"--help"});
    if (a.has("--help")) {
        out << kServerUsage;
        return 0;
    }
    net::EnetServerOptions o;
    o.port = uint16_t(a.integer("--port", 7777, 0, 65535));
    o.maxPeers = size_t(a.integer("--max-peers", 1024, 1, 4095));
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
