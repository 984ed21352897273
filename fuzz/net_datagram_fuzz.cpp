// libFuzzer target for what the UDP server does with a datagram before and after its transport:
// the cookie and connect checks on the raw bytes, and the batch of messages an established
// connection's datagram carries, fed message by message to a server holding a room.
//
//   cmake --preset fuzz && cmake --build --preset fuzz --target net_datagram_fuzz
//   mkdir -p build/fuzz/datagrams && build/fuzz/fuzz/net_datagram_fuzz build/fuzz/datagrams
//   -max_total_time=3600
#include "NetFuzzSupport.h"
#include "platform/net/MessageBatch.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/RoomServer.h"
#include "platform/net/ServerOutput.h"
#include "platform/net/UdpCookie.h"

#include <cstdlib>

using namespace brix;
using namespace brix::net;
using namespace brix::net::fuzz;

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> d(data, size);
    static const UdpCookie gate(std::array<uint8_t, 16>{1, 2, 3});
    if (auto answer = gate.answer(d, 0x0100007f, 5000, 10.0)) {
        if (answer->size() >= size) std::abort(); // never more out than in
        if (!gate.valid(*UdpCookie::readAnswer(*answer), 0x0100007f, 5000, 10.0)) std::abort();
    }
    ConnectProbe p = probeConnect(d);
    if (p.connectData && !p.unassigned) std::abort();

    NullOutput out;
    RoomServer server(out, RoomServerLimits::inProcess());
    server.connectionOpened(1);
    server.connectionOpened(2);
    feed(server, 1, Hello{kProtocolVersion, "V2.0", 0, ""});
    feed(server, 1, CreateRoom{"R", 4, true, true, true, 5, {}, {}, "", "a", {}});
    feed(server, 2, Hello{kProtocolVersion, "V2.0", 0, ""});
    feed(server, 2, JoinRoom{"R", "", false, "b", {}});
    MessageBatch::split(d, [&](std::span<const uint8_t> m) { server.receive(2, m); });
    if (!server.checkInvariants().empty()) std::abort();
    return 0;
}
