// libFuzzer target for the room service's wire codec and the server and client behind it.
//
// Build and run (a long budget by hand):
//   cmake --preset fuzz && cmake --build --preset fuzz --target net_codec_fuzz
//   mkdir -p build/fuzz/corpus && build/fuzz/fuzz/net_codec_fuzz build/fuzz/corpus -max_total_time=3600
//   -max_len=4096
// Add -jobs=8 -workers=8 to use more cores; a crash leaves its input as crash-<hash> for replay:
//   build/fuzz/fuzz/net_codec_fuzz crash-<hash>
//
// One input is a sequence of messages, each a 16-bit length and that many bytes. Every message is
// decoded in both directions (what decodes must re-encode canonically), fed to a server that holds a
// room with two members and an object, and, when it decodes as a server message, fed to a client
// in that room. Any broken server invariant aborts.
#include "NetFuzzSupport.h"
#include "ScriptedLink.h" // tests/platform/net
#include "platform/net/ClientTransport.h"
#include "platform/net/MessageCodec.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServer.h"
#include "platform/net/ServerOutput.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

using namespace brix;
using namespace brix::net;
using namespace brix::net::fuzz;

namespace {

class NullHost : public NetHost {
public:
    void createObject(const NetSpawnInfo& s) override {
        if (s.viewIds.empty()) std::abort();
    }
    void destroyObject(int32_t) override {}
    void deliverRpc(int32_t, const std::string&, const Value::Array&, const RpcInfo&) override {}
    bool collectState(int32_t, Value::Array& s) override { return s.push_back(Value(1)), true; }
    void applyState(int32_t, const Value::Array&, const RpcInfo&) override {}
};

template <class Msg, class Decode> void checkRoundTrip(std::span<const uint8_t> bytes, Decode decode) {
    Msg m;
    std::string error;
    if (!decode(bytes, m, error)) return;
    std::vector<uint8_t> again, third;
    if (!encodeMessage(m, again)) std::abort(); // decoded, so it must encode
    Msg m2;
    if (!decode(again, m2, error) || !encodeMessage(m2, third) || again != third) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NullOutput out;
    RoomServer server(out);
    for (ConnectionId c : {1u, 2u, 3u})
        server.connectionOpened(c);
    feed(server, 1, Hello{kProtocolVersion, "V2.0", 0, ""});
    feed(server, 2, Hello{kProtocolVersion, "V2.0", 0, ""});
    feed(server, 1, CreateRoom{"R", 4, true, true, true, 5.0f, {"MapName"}, {}, "pw", "Ann", {}});
    feed(server, 2, JoinRoom{"R", "pw", false, "Bob", {}});
    feed(server, 1, Spawn{{1001}, "X", {}, {}, {}, false});

    auto owned = std::make_unique<brix::net::test::ScriptedLink>();
    brix::net::test::ScriptedLink& link = *owned;
    ClientSettings settings;
    settings.autoJoinLobby = false;
    RoomClient client(std::move(owned), settings);
    NullHost host;
    client.setHost(&host);
    client.connect("V2.0");
    std::vector<uint8_t> b;
    encodeMessage(ServerMessage(Welcome{1, "a", "", 0}), b);
    link.queue.push_back(b);
    client.dispatchIncoming(0);
    client.createRoom("R", {});
    encodeMessage(ServerMessage(RoomJoined{true,
                                           false,
                                           "R",
                                           4,
                                           true,
                                           true,
                                           false,
                                           true,
                                           0,
                                           {},
                                           {},
                                           {MemberInfo{1, "Ann", false, {}}, MemberInfo{2, "Bob", false, {}}},
                                           1,
                                           1,
                                           {},
                                           0}),
                  b);
    link.queue.push_back(b);
    client.dispatchIncoming(0);

    double now = 0;
    size_t pos = 0;
    while (pos + 2 <= size) {
        size_t n = size_t(data[pos]) | size_t(data[pos + 1]) << 8;
        pos += 2;
        n = std::min(n, size - pos);
        std::span<const uint8_t> msg(data + pos, n);
        pos += n;
        checkRoundTrip<ClientMessage>(msg, decodeClientMessage);
        checkRoundTrip<ServerMessage>(msg, decodeServerMessage);
        server.receive(ConnectionId(1 + n % 3), msg);
        now += 0.5;
        server.advanceTime(now);
        server.flush();
        auto problems = server.checkInvariants();
        if (!problems.empty()) {
            std::fprintf(stderr, "server invariant broken: %s\n", problems.front().c_str());
            std::abort();
        }
        link.queue.emplace_back(msg.begin(), msg.end());
        client.dispatchIncoming(now);
        client.sendOutgoing(now);
    }
    return 0;
}
