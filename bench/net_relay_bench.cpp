// Relay throughput of the room server with the wire codec: 64 rooms of 16 clients, each client
// streaming its body's state 20 times a second and sending a shot notice twice a second, and each
// room's master also streaming its 10 bots. One benchmark iteration is one 50 ms tick of simulated
// time: every client's stream arrives as bytes, is decoded, checked against the objects'
// controllers, re-encoded once and handed to the 15 others. The streams are what clients send:
// bodies and bots that move every tick, the rest of their state changing now and then, encoded
// compactly with whole states every so often (StateDeltas, as RoomClient does).
//
// Counters: relayed_msgs_per_s = messages handed to recipients per second of this core's time
// (target: at least one million); inbound_msgs_per_s = client messages handled per second;
// out_bytes_per_client_s / in_bytes_per_client_s = message bytes per client per simulated second
// (the UDP benchmark measures what travels on the socket, headers included).
#include "platform/net/MessageCodec.h"
#include "platform/net/RoomServer.h"
#include "platform/net/ServerOutput.h"
#include "platform/net/StateDeltas.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

using namespace brix;
using namespace brix::net;

namespace {

constexpr int kRooms = 64;
constexpr int kPerRoom = 16;
constexpr int kBotsPerRoom = 10;
constexpr int kClients = kRooms * kPerRoom;
constexpr int kTicksPerSecond = 20;
constexpr int kRpcEveryTicks = 10; // two shot notices a second
constexpr int kCycle = 80;         // ticks of pre-encoded traffic, replayed in a loop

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

// The player body's stream: position, rotation and look move every tick; the animation changes
// every two seconds; team, flags and the rest hold still.
Value::Array bodyState(int client, int tick) {
    float t = float(tick) / kTicksPerSecond, f = float(client);
    return {Value(Vec3{f + 3.0f * std::sin(t), 1.0f, -f + 3.0f * std::cos(t)}),
            Value(Quat{0, std::sin(t / 2), 0, std::cos(t / 2)}),
            Value(Vec3{std::cos(t), 0.1f, std::sin(t)}),
            Value(12.5f),
            Value("Team_1"),
            Value(true),
            Value(false),
            Value(int32_t(client % 4)),
            Value(std::string(tick / 40 % 2 ? "run" : "walk")),
            Value(3.0f),
            Value(uint8_t(2))};
}

// A bot's stream: position, rotation and its animation clip.
Value::Array botState(int bot, int tick) {
    float t = float(tick) / kTicksPerSecond + float(bot);
    return {Value(Vec3{10.0f * std::sin(t / 3), 0.0f, 10.0f * std::cos(t / 3)}),
            Value(Quat{0, std::sin(t / 6), 0, std::cos(t / 6)}),
            Value(std::string(tick / 60 % 2 ? "attack" : "run"))};
}

struct Fixture {
    CountingOutput out;
    RoomServer server{out};
    std::vector<std::vector<std::vector<uint8_t>>> streams; // per client, per tick of the cycle
    std::vector<std::vector<uint8_t>> shots;                // per client, every kRpcEveryTicks ticks

    Fixture() {
        for (int c = 1; c <= kClients; ++c) {
            ConnectionId id = ConnectionId(c);
            server.connectionOpened(id);
            server.receive(id, encoded(Hello{kProtocolVersion, "V2.0", 0, ""}));
            std::string room = "Room " + std::to_string((c - 1) / kPerRoom);
            bool master = (c - 1) % kPerRoom == 0;
            if (master)
                server.receive(id,
                               encoded(CreateRoom{room, kPerRoom, true, true, true, 0, {}, {}, "", "P", {}}));
            else
                server.receive(id, encoded(JoinRoom{room, "", false, "P", {}}));
            int actor = (c - 1) % kPerRoom + 1;
            int32_t view = actor * kViewIdsPerActor + 1;
            server.receive(id, encoded(Spawn{{view}, "Characters/Team1/Swat", {}, {}, {}, false}));
            std::vector<int32_t> bots;
            for (int b = 0; master && b < kBotsPerRoom; ++b) {
                bots.push_back(kSceneViewIds + 1 + b);
                server.receive(id, encoded(Spawn{{bots.back()}, "WaveAI/Normal/Bot", {}, {}, {}, true}));
            }
            StateDeltas deltas;
            std::vector<std::vector<uint8_t>> cycle;
            for (int t = 0; t < kCycle; ++t) {
                StateStream s{uint32_t(t + 1), {deltas.entry(view, bodyState(c, t), uint32_t(t + 1), false)}};
                for (size_t b = 0; b < bots.size(); ++b)
                    s.entries.push_back(deltas.entry(bots[b], botState(int(b), t), uint32_t(t + 1), false));
                cycle.push_back(encoded(s));
            }
            streams.push_back(std::move(cycle));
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
        size_t t = size_t(ticks % kCycle);
        f.server.advanceTime(double(ticks) / kTicksPerSecond); // the rate limits refill on this clock
        for (int c = 0; c < kClients; ++c) {
            f.server.receive(ConnectionId(c + 1), f.streams[size_t(c)][t]);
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
