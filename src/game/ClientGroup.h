// N client programs on one in-process room service, stepped in lockstep with a fixed frame
// time: the test harness and the headless match runner both run matches this way. Between two
// frames the network carries what the clients sent, so a request made in frame N is answered
// at the start of frame N+1 (plus any simulated delay).
#pragma once

#include "game/ClientProgram.h"
#include "platform/net/LocalNetwork.h"

#include <memory>
#include <vector>

namespace brix {

struct ClientGroupOptions {
    int clients = 1;
    float dt = 0.02f;
    uint64_t seed = 1;
    std::filesystem::path dataDir = BRIX_DATA_DIR;
    net::LocalNetworkOptions network;
    const ComponentRegistry* registry = nullptr; // none = the game's
    // Client k (1-based) keeps its settings in profileRoot/client-k; none = in memory.
    std::optional<std::filesystem::path> profileRoot;
    // A group of one may keep its settings in this folder itself instead (a player's profile).
    std::optional<std::filesystem::path> soleProfile;
    std::ostream* echo = nullptr;
    // Makes each client's connection to the room service; none = a link of the in-process network.
    std::function<std::unique_ptr<net::ClientTransport>()> link;
};

class ClientGroup {
public:
    explicit ClientGroup(ClientGroupOptions options);
    ~ClientGroup();

    int size() const { return static_cast<int>(clients_.size()); }
    ClientProgram& client(int i) { return *clients_.at(static_cast<size_t>(i)); }
    net::LocalNetwork& network() { return network_; }
    float dt() const { return options_.dt; }
    double now() const { return now_; }
    int64_t frames() const { return frames_; }

    // One lockstep frame: the network step, then every client's frame in client order.
    void step(int frames = 1);

private:
    ClientGroupOptions options_;
    net::LocalNetwork network_;
    std::vector<std::unique_ptr<ClientProgram>> clients_;
    double now_ = 0.0;
    int64_t frames_ = 0;
};

} // namespace brix
