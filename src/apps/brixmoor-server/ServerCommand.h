// `brixmoor-server`: the room service on UDP. Parses its flags, binds, serves until asked to stop
// (SIGINT or SIGTERM in main; a flag in tests), then tells every connected client and stops. With
// --registry it shares one lobby with the other servers of that Redis: it publishes its rooms
// there and withdraws them first when it stops.
#pragma once

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

namespace brix::app {

inline constexpr const char* kServerUsage =
    "usage: brixmoor-server [--bind ADDR] [--port N] [--max-peers N] [--log-level error|info|debug]\n"
    "                       [--registry redis://HOST:PORT[/DB] --public-address ADDR[:PORT]]\n"
    "  --bind ADDR       IPv4 address to listen on (default 0.0.0.0: every interface)\n"
    "  --port N          UDP port, 0 for any free one (default 7777)\n"
    "  --max-peers N     connections at once, 1 to 4095 (default 1024)\n"
    "  --log-level L     error: failures only; info: a line per connection, room, join, leave and\n"
    "                    refusal (default); debug: also traffic figures every ten seconds\n"
    "  --registry URL    share one lobby with the other servers of this Redis: rooms of all are\n"
    "                    listed, new rooms go to the least loaded, joins are sent where the room is\n"
    "  --public-address A  where clients reach this server (host:port; the host alone: the port it\n"
    "                    listens on); needed with --registry\n";

// Lines go to `out` (the first says where it listens), problems to `err`. Returns the exit status:
// 0 after a clean stop, 1 when it cannot bind, 2 for a bad flag.
int runServer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::atomic<bool>& stop);

} // namespace brix::app
