// The multi-client test harness: N client programs, each with its own engine, scene, time and
// settings store, on one in-process room service, stepped in lockstep with a fixed frame time.
// Tests script each client's input and read its objects, components, logs and stored
// settings. No sleeps: time is simulated.
#pragma once

#include "game/ClientGroup.h"
#include "platform/net/NetBinding.h"
#include "support/Stepping.h"

#include <cmath>
#include <functional>
#include <string>

namespace brix::test {

class Harness {
public:
    using Options = ClientGroupOptions;
    Harness() : Harness(Options{}) {}
    explicit Harness(Options options) : group_(std::move(options)) {}

    int size() const { return group_.size(); }
    ClientProgram& client(int i) { return group_.client(i); }
    Engine& engine(int i) { return client(i).engine(); }
    Input& input(int i) { return engine(i).input(); }
    Log& log(int i) { return engine(i).log(); }
    PrefsStore& prefs(int i) { return engine(i).prefs(); }
    float dt() const { return group_.dt(); }
    net::LocalNetwork& network() { return group_.network(); }
    NetBinding& net(int i) { return client(i).net(); }
    net::RoomClient& room(int i) { return client(i).net().client(); }
    double now() const { return group_.now(); }

    // One lockstep frame for every client.
    void step(int frames = 1) { group_.step(frames); }
    void stepSeconds(double seconds) { step(static_cast<int>(std::ceil(seconds / dt() - 1e-3))); }
    // Steps until `done` holds (checked before each frame); false if maxFrames ran out.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 10000);

    // Loads a data scene on one client and runs that client's frame at whose end it is in place.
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
    ClientGroup group_;
};

} // namespace brix::test
