#include "game/ClientGroup.h"

namespace brix {

ClientGroup::ClientGroup(ClientGroupOptions options)
    : options_(std::move(options)), network_(options_.network) {
    for (int i = 0; i < options_.clients; ++i) {
        ClientOptions c;
        c.name = "client " + std::to_string(i + 1);
        c.seed = options_.seed * 1000 + static_cast<uint64_t>(i);
        c.dataDir = options_.dataDir;
        if (options_.link)
            c.link = options_.link;
        else
            c.link = [this] { return network_.createLink(); };
        c.registry = options_.registry;
        c.echo = options_.echo;
        if (options_.profileRoot) c.profileDir = *options_.profileRoot / ("client-" + std::to_string(i + 1));
        if (options_.soleProfile && options_.clients == 1) c.profileDir = *options_.soleProfile;
        clients_.push_back(std::make_unique<ClientProgram>(c));
    }
}

ClientGroup::~ClientGroup() = default;

void ClientGroup::step(int frames) {
    for (int f = 0; f < frames; ++f) {
        // What the clients sent during the last frame reaches the server and its answers the
        // clients' inboxes, to be dispatched at the start of this frame.
        network_.step(now_);
        now_ += options_.dt;
        ++frames_;
        for (auto& c : clients_)
            c->engine().tick(options_.dt);
    }
}

} // namespace brix
