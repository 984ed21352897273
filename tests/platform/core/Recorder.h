// A component that writes every hook it receives into a shared trace, for order tests.
#pragma once

#include "platform/core/Engine.h"

#include <string>
#include <vector>

namespace brix::test {

struct Trace {
    std::vector<std::string> events;
    void add(std::string e) { events.push_back(std::move(e)); }
    // Events that start with `prefix`, in order.
    std::vector<std::string> with(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    size_t count(const std::string& e) const {
        size_t n = 0;
        for (const auto& x : events)
            n += x == e;
        return n;
    }
};

class Recorder : public Component {
public:
    std::string id = "r";
    void awake() override { t().add(id + ".awake"); }
    void onEnable() override { t().add(id + ".onEnable"); }
    void start() override { t().add(id + ".start"); }
    void fixedUpdate() override { t().add(id + ".fixedUpdate"); }
    void update() override { t().add(id + ".update"); }
    void lateUpdate() override { t().add(id + ".lateUpdate"); }
    void onGUI() override { t().add(id + ".onGUI"); }
    void onDisable() override { t().add(id + ".onDisable"); }
    void onDestroy() override { t().add(id + ".onDestroy"); }
    Trace& t() { return engine().local<Trace>(); }
};

// A new object carrying a recorder with the given id (set before its awake runs).
inline Recorder* addRecorder(Engine& e, const std::string& id, GameObject* parent = nullptr,
                             bool active = true) {
    std::unique_ptr<GameObject> o = e.makeDetached(id);
    Recorder* r = o->addComponent<Recorder>();
    r->id = id;
    o->setActive(active);
    e.attach(std::move(o), parent);
    return r;
}

} // namespace brix::test
