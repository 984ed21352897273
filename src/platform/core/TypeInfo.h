// What the engine knows about one component type: its name, how to make one, which lifecycle
// hooks it overrides (so the frame loop skips the others), its data-settable fields, the named
// messages it handles and the remote calls it receives. Built once per type by ComponentType<T>
// from the type's `describe`, then never changed.
#pragma once

#include "platform/core/Fields.h"
#include "platform/core/StateStream.h"
#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace brix {

class Component;

enum Hook : uint32_t {
    HookFixedUpdate = 1u << 0,
    HookUpdate = 1u << 1,
    HookLateUpdate = 1u << 2,
    HookGui = 1u << 3,
    HookTrigger = 1u << 4,   // any of onTriggerEnter, onTriggerStay, onTriggerExit
    HookCollision = 1u << 5, // onCollisionEnter
};

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, FieldValue, FieldContext&)> read;
};

// Returns false with a reason when the argument does not fit the handler.
using MessageHandler = std::function<bool(Component&, const Value&, std::string& error)>;
using RpcHandler =
    std::function<bool(Component&, const std::vector<Value>&, const RpcInfo&, std::string& error)>;

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    uint32_t hooks = 0;
    std::vector<FieldInfo> fields;
    std::unordered_map<std::string, MessageHandler> messages;
    std::unordered_map<std::string, RpcHandler> rpcs;
    // Writes or reads the component's replicated state (see StateStream); empty when it has none.
    std::function<void(Component&, StateStream&)> serialize;
    // Checks a component's data as a whole once its fields are read from a scene or template
    // (object references are not resolved yet); an error it reports fails the load like a bad
    // field. Empty when the type has no such check.
    std::function<void(Component&, FieldContext&)> check;

    const FieldInfo* field(std::string_view n) const {
        for (const FieldInfo& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const MessageHandler* message(const std::string& n) const {
        auto it = messages.find(n);
        return it == messages.end() ? nullptr : &it->second;
    }
    const RpcHandler* rpc(const std::string& n) const {
        auto it = rpcs.find(n);
        return it == rpcs.end() ? nullptr : &it->second;
    }
};

} // namespace brix
