// The multi-client test harness: N client programs, each with its own engine, scene, time and
// settings store, stepped in lockstep with a fixed frame time. Tests script each client's
// input and read its objects, components, logs and stored settings. No sleeps: time is
// simulated.
#pragma once

#include "game/ClientProgram.h"
#include "platform/net/LocalNetwork.h"
#include "platform/net/NetBinding.h"
#include "support/Stepping.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brix::test {

class Harness {
public:
    struct Options {
        int clients = 1;
        float dt = kFrame;
        uint64_t seed = 1;
        std::filesystem::path dataDir = BRIX_DATA_DIR;
        net::LocalNetworkOptions network;
        const ComponentRegistry* registry = nullptr; // none = the game's
    };
    Harness() : Harness(Options{}) {}
    explicit Harness(Options options);
    ~Harness();

    int size() const { return static_cast<int>(clients_.size()); }
    ClientProgram& client(int i) { return *clients_.at(i); }
    Engine& engine(int i) { return clients_.at(i)->engine(); }
    Input& input(int i) { return engine(i).input(); }
    Log& log(int i) { return engine(i).log(); }
    PrefsStore& prefs(int i) { return engine(i).prefs(); }
    float dt() const { return options_.dt; }
    net::LocalNetwork& network() { return network_; }
    NetBinding& net(int i) { return client(i).net(); }
    net::RoomClient& room(int i) { return client(i).net().client(); }
    // Simulated seconds since the harness started.
    double now() const { return now_; }

    // One lockstep frame for every client, in client order.
    void step(int frames = 1);
    void stepSeconds(double seconds);
    // Steps until `done` holds (checked before each frame); false if maxFrames ran out.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 10000);

    // Loads a data scene on one client and runs the frame at whose end it is in place.
    bool loadScene(int i, const std::string& name);
    // Puts the objects of an inline JSON scene into client i's running scene at once.
    bool addSceneText(int i, const std::string& json, std::string* error = nullptr);

    // First active object named `path` ("A/B" from a root) on client i, or nullptr.
    GameObject* find(int i, const std::string& path) { return engine(i).find(path); }
    template <class T> T* component(int i, const std::string& path) {
        GameObject* o = find(i, path);
        return o ? o->getComponent<T>() : nullptr;
    }
    template <class T> T* any(int i) { return engine(i).findObjectOfType<T>(); }

private:
    Options options_;
    net::LocalNetwork network_;
    double now_ = 0.0;
    std::vector<std::unique_ptr<ClientProgram>> clients_;
};

} // namespace brix::test
