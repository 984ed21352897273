// Relay throughput of the room server with the wire codec: 64 rooms of 16 clients, each client
// streaming its body's state 20 times a second and sending a shot notice twice a second. One
// benchmark iteration is one 50 ms tick of simulated time: every client's stream arrives as bytes,
// is decoded, checked against the object's controller, re-encoded once and handed to the 15 others.
//
// Counters: relayed_msgs_per_s = messages handed to recipients per second of this core's time
// (target: at least one million); inbound_msgs_per_s = client messages handled per second;
// out_bytes_per_client_s / in_bytes_per_client_s = traffic per client per simulated second.
#include "platform/net/MessageCodec.h"
#include "platform/net/RoomServer.h"
#include "platform/net/ServerOutput.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace brix;
using namespace brix::net;

namespace {

constexpr int kRooms = 64;
constexpr int kPerRoom = 16;
constexpr int kClients = kRooms * kPerRoom;
constexpr int kTicksPerSecond = 20;
constexpr int kRpcEveryTicks = 10; // two shot notices a second

class CountingOutput : public ServerOutput {
public:
    void send(ConnectionId, std::span<const uint8_t> bytes, Delivery) override {
        ++messages;
        this->bytes += bytes.size();
        checksum += bytes[bytes.size() / 2];
    }
    void close(ConnectionId) override {}
    uint64_t messages = 0, bytes = 0, checksum = 0;
};

std::vector<uint8_t> encoded(const ClientMessage& m) {
    std::vector<uint8_t> b;
    encodeMessage(m, b);
    return b;
}

// The player body's stream: position, rotation, look, animation and a few flags.
Value::Array bodyState(int i) {
    float f = float(i);
    return {Value(Vec3{f, 1.0f, -f}),
            Value(Quat{0, 0.38f, 0, 0.92f}),
            Value(Vec3{0.1f, 0.0f, 0.2f}),
            Value(12.5f),
            Value("Team_1"),
            Value(true),
            Value(false),
            Value(int32_t(i % 4)),
            Value(std::string("run")),
            Value(3.0f),
            Value(uint8_t(2))};
}

struct Fixture {
    CountingOutput out;
    RoomServer server{out};
    std::vector<std::vector<uint8_t>> streams; // per client, sent each tick
    std::vector<std::vector<uint8_t>> shots;   // per client, every kRpcEveryTicks ticks

    Fixture() {
        for (int c = 1; c <= kClients; ++c) {
            ConnectionId id = ConnectionId(c);
            server.connectionOpened(id);
            server.receive(id, encoded(Hello{kProtocolVersion, "V2.0", 0, ""}));
            std::string room = "Room " + std::to_string((c - 1) / kPerRoom);
            if ((c - 1) % kPerRoom == 0)
                server.receive(id,
                               encoded(CreateRoom{room, kPerRoom, true, true, true, 0, {}, {}, "", "P", {}}));
            else
                server.receive(id, encoded(JoinRoom{room, "", false, "P", {}}));
            int actor = (c - 1) % kPerRoom + 1;
            int32_t view = actor * kViewIdsPerActor + 1;
            server.receive(id, encoded(Spawn{{view}, "Characters/Team1/Swat", {}, {}, {}, false}));
            streams.push_back(encoded(StateStream{1, {StateEntry{view, bodyState(c)}}}));
            shots.push_back(encoded(
                Rpc{view, "SyncWeaponsRPC", RpcTarget::Others, 0, {Value("syncMachineGun"), Value(0.25f)}}));
        }
    }
};

void BM_RoomServerRelay(benchmark::State& state) {
    Fixture f;
    uint64_t msgs0 = f.out.messages, bytes0 = f.out.bytes, in0 = f.server.stats().messagesIn,
             inBytes0 = f.server.stats().bytesIn;
    int64_t ticks = 0;
    for (auto _ : state) {
        bool shoot = ticks % kRpcEveryTicks == 0;
        for (int c = 0; c < kClients; ++c) {
            f.server.receive(ConnectionId(c + 1), f.streams[size_t(c)]);
            if (shoot) f.server.receive(ConnectionId(c + 1), f.shots[size_t(c)]);
        }
        ++ticks;
    }
    benchmark::DoNotOptimize(f.out.checksum);
    double relayed = double(f.out.messages - msgs0);
    double inbound = double(f.server.stats().messagesIn - in0);
    double simulatedSeconds = double(ticks) / kTicksPerSecond;
    state.counters["relayed_msgs_per_s"] = benchmark::Counter(relayed, benchmark::Counter::kIsRate);
    state.counters["inbound_msgs_per_s"] = benchmark::Counter(inbound, benchmark::Counter::kIsRate);
    state.counters["out_bytes_per_client_s"] = double(f.out.bytes - bytes0) / simulatedSeconds / kClients;
    state.counters["in_bytes_per_client_s"] =
        double(f.server.stats().bytesIn - inBytes0) / simulatedSeconds / kClients;
    state.counters["refusals"] = double(f.server.stats().refusals);
}
BENCHMARK(BM_RoomServerRelay)->Unit(benchmark::kMillisecond);

} // namespace
