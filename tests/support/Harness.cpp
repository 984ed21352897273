#include "support/Harness.h"

namespace brix::test {

Harness::Harness(Options options) : options_(std::move(options)), network_(options_.network) {
    for (int i = 0; i < options_.clients; ++i) {
        ClientOptions c;
        c.name = "client " + std::to_string(i + 1);
        c.seed = options_.seed * 1000 + static_cast<uint64_t>(i);
        c.dataDir = options_.dataDir;
        c.link = [this] { return network_.createLink(); };
        c.registry = options_.registry;
        clients_.push_back(std::make_unique<ClientProgram>(c));
    }
}

Harness::~Harness() = default;

void Harness::step(int frames) {
    for (int f = 0; f < frames; ++f) {
        // What the clients sent during the last frame reaches the server and its answers the
        // clients' inboxes, to be dispatched at the start of this frame.
        network_.step(now_);
        now_ += options_.dt;
        for (auto& c : clients_)
            c->engine().tick(options_.dt);
    }
}

void Harness::stepSeconds(double seconds) {
    int frames = static_cast<int>(std::ceil(seconds / options_.dt - 1e-3));
    step(frames);
}

bool Harness::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
        if (done()) return true;
        step();
    }
    return done();
}

bool Harness::loadScene(int i, const std::string& name) {
    Engine& e = engine(i);
    if (!e.loadScene(name)) return false;
    // Only this client runs the frame; the others are not stepped.
    e.tick(options_.dt);
    return e.sceneName() == name;
}

bool Harness::addSceneText(int i, const std::string& json, std::string* error) {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string err;
    if (!client(i).content().buildSceneText(engine(i), json, "inline scene", roots, err)) {
        if (error) *error = err;
        return false;
    }
    for (auto& r : roots)
        engine(i).attach(std::move(r));
    return true;
}

} // namespace brix::test
