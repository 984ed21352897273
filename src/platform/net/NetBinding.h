// Binds one client program's RoomClient to its engine. It is an engine system: received traffic
// is dispatched at the start of each frame (unless paused) and state streams go out at its end.
// It is the client's host: replicated objects are instantiated from their templates with their
// NetworkView components numbered, remote calls reach the named method on the receiving copy's
// components (through each type's remote-call registry, which checks the argument types), and
// the observed components' stream hooks write state on the controller and read it elsewhere.
// The service's callbacks reach the scene as named messages to every active object, with the
// records of NetCallbacks.h as their arguments:
//   OnConnectedToMaster, OnJoinedLobby, OnLeftLobby, OnRoomListUpdate, OnCreatedRoom,
//   OnJoinedRoom, OnCreateRoomFailed (RequestFailure), OnJoinRoomFailed (RequestFailure),
//   OnLeftRoom, OnPlayerEnteredRoom (player), OnPlayerLeftRoom (player),
//   OnMasterClientSwitched (player), OnRoomPropertiesUpdate (PropertiesUpdate),
//   OnPlayerPropertiesUpdate (PropertiesUpdate), OnPropertyChangeFailed (PropertyChangeFailure),
//   OnRequestRefused (RequestFailure), OnPlayerNicknameChanged (player), OnDisconnected (cause as
//   int32).
#pragma once

#include "platform/core/Engine.h"
#include "platform/net/RoomClient.h"

#include <memory>
#include <string>

namespace brix {

class NetworkView;

class NetBinding final : public EngineSystem, public net::NetHost {
public:
    NetBinding(Engine& engine, std::unique_ptr<net::ClientTransport> link, net::ClientSettings settings = {});
    ~NetBinding() override;

    // The binding of a client program, or nullptr if it has none.
    static NetBinding* of(Engine& e) { return e.system<NetBinding>(); }
    net::RoomClient& client() { return *client_; }

    // Spawns a replicated object from a template for the whole room and returns this client's
    // copy (nullptr when refused or when the template cannot be built).
    GameObject* spawn(const std::string& resource, Vec3 position, Quat rotation, Value::Array data = {},
                      bool roomOwned = false);
    // Destroys a replicated object on every client; only its controller may.
    bool destroy(GameObject* obj);
    // A remote call on the object's (root) view.
    bool rpc(GameObject* obj, std::string_view method, net::RpcTarget target, Value::Array args = {});
    bool rpc(GameObject* obj, std::string_view method, PlayerRef target, Value::Array args = {});

    // EngineSystem
    void beginFrame(Engine&) override;
    void endFrame(Engine&) override;

    // NetHost
    void createObject(const net::NetSpawnInfo& spawn) override;
    void destroyObject(int32_t objectId) override;
    void deliverRpc(int32_t viewId, const std::string& method, const Value::Array& args,
                    const RpcInfo& info) override;
    bool collectState(int32_t viewId, Value::Array& state) override;
    void applyState(int32_t viewId, const Value::Array& state, const RpcInfo& info) override;

private:
    void onEvent(const net::NetEvent& e);
    NetworkView* viewOf(GameObject* obj) const;

    Engine& engine_;
    std::unique_ptr<net::RoomClient> client_;
    // A spawn from this client builds its template first (to count its views); the client then
    // asks for the local copy at once, and the built tree is used for it.
    std::unique_ptr<GameObject> staged_;
    std::string stagedResource_;
    ObjectRef lastCreated_;
};

} // namespace brix
