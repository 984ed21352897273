// The seam between RoomClient and the engine. The client never touches scene objects: it asks its
// host to create and destroy the local copies of replicated objects, to run remote calls on them
// and to read or apply their state streams. The engine binding implements it; tests use a fake.
// All calls happen on the client's thread, during RoomClient calls (dispatchIncoming, sendOutgoing,
// spawn, destroy, rpc, leaving or switching modes).
#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brix::net {

struct NetSpawnInfo {
    std::vector<int32_t> viewIds; // the first is the object's id; one per view of the template
    std::string resource;         // template path, e.g. "Characters/Team1/..."
    Vec3 position;
    Quat rotation;
    Value::Array data;      // the spawner's instantiation data
    PlayerRef owner;        // the spawning member
    bool roomOwned = false; // controlled by whichever member is master
    bool isMine = false;    // this client controls the object now
    double timestamp = 0;   // network time of the spawn
};

class NetHost {
public:
    virtual ~NetHost() = default;
    // Make the local copy: at once on the spawner, on receipt (or replay to a late joiner) elsewhere.
    virtual void createObject(const NetSpawnInfo& spawn) = 0;
    // Remove the local copy: destroyed by its controller, cleaned up after its owner left, refused by
    // the server, or the room was left.
    virtual void destroyObject(int32_t objectId) = 0;
    // Run `method` with `args` on the copy that holds view `viewId`. Unknown views or methods are
    // the host's to ignore (and log).
    virtual void deliverRpc(int32_t viewId, const std::string& method, const Value::Array& args,
                            const RpcInfo& info) = 0;
    // Controller side, when a stream is due: write the view's observed state; false sends nothing.
    virtual bool collectState(int32_t viewId, Value::Array& state) = 0;
    // Every other client: apply a state that the view's controller streamed.
    virtual void applyState(int32_t viewId, const Value::Array& state, const RpcInfo& info) = 0;
};

} // namespace brix::net
