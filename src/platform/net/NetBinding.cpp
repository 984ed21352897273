/*
 * Carries traffic both ways between the scene and the RoomClient owned here. Scene code calls
 * spawn, destroy or rpc, which turn an object into a view id, or a template into a tree, before
 * asking the client. The client calls back with ids, which are looked up again on arrival, so an
 * id that is gone ends that call early. A local spawn is one nested call: spawn stages a tree, the
 * client runs createObject inside it, and the staged and last-created members pass the tree in and
 * the result out. Service events go separately through onEvent, as messages by name.
 */
#include "platform/net/NetBinding.h"

#include "platform/net/NetCallbacks.h"
#include "platform/net/NetworkView.h"

namespace brix {

using namespace net;

NetBinding::NetBinding(Engine& engine, std::unique_ptr<ClientTransport> link, ClientSettings settings)
    : engine_(engine), client_(std::make_unique<RoomClient>(std::move(link), std::move(settings))) {
    // The client keeps a raw pointer to this binding and a lambda that captures it, so the binding
    // must stay at one address and undo both in its destructor.
    client_->setHost(this);
    client_->setEventSink([this](const NetEvent& e) { onEvent(e); });
}

// Members die in reverse order, so client_ outlives staged_ and lastCreated_. Detaching first
// keeps a callback raised while the client shuts down from reaching members that are already gone.
NetBinding::~NetBinding() {
    client_->setHost(nullptr);
    client_->setEventSink({});
}

void NetBinding::beginFrame(Engine& e) {
    client_->dispatchIncoming(e.time().unscaledTime);
}
void NetBinding::endFrame(Engine& e) {
    client_->sendOutgoing(e.time().unscaledTime);
}

// Gives nullptr for a null object or one with no view on it or above it; callers treat both cases
// alike.
NetworkView* NetBinding::viewOf(GameObject* obj) const {
    if (!obj) return nullptr;
    NetworkView* v = obj->getComponent<NetworkView>();
    // A child of a replicated object speaks through the nearest view above it.
    return v ? v : obj->getComponentInParent<NetworkView>();
}

GameObject* NetBinding::spawn(const std::string& resource, Vec3 position, Quat rotation, Value::Array data,
                              bool roomOwned) {
    Resources* res = engine_.resources();
    std::string err;
    // The tree waits in staged_ because the view count must be known before the client can number
    // the views, and createObject then needs that same tree.
    staged_ = res ? res->buildTemplate(engine_, resource, err) : nullptr;
    if (!staged_) {
        engine_.log().error("Network spawn of '" + resource + "' failed: " + (res ? err : "no resources"));
        return nullptr;
    }
    stagedResource_ = resource;
    // This must be the same query as in createObject, since ids and views are paired by index
    // there. A template without views still asks for one id, because createObject adds a view to
    // it.
    int views = static_cast<int>(staged_->getComponentsInChildren<NetworkView>(true).size());
    // Cleared so that a spawn which creates nothing cannot return the object of an earlier one.
    lastCreated_.reset();
    std::vector<int32_t> ids =
        client_->spawn(resource, position, rotation, std::move(data), roomOwned, views > 0 ? views : 1);
    // A refused spawn leaves its tree unused. Kept, it would be taken by the next createObject
    // call for the same resource.
    staged_.reset();
    if (ids.empty()) {
        engine_.log().error("Network spawn of '" + resource + "' refused: " + client_->lastError());
        return nullptr;
    }
    return lastCreated_.get();
}

bool NetBinding::destroy(GameObject* obj) {
    NetworkView* v = viewOf(obj);
    if (!v) return false;
    // The client asks its host to remove the local copy when the server agrees (at once here).
    return client_->destroy(v->viewId);
}

// A child without its own view sends its parent's view id, so the method is looked up on the
// object that holds that view, not on the child.
bool NetBinding::rpc(GameObject* obj, std::string_view method, RpcTarget target, Value::Array args) {
    NetworkView* v = viewOf(obj);
    if (!v) {
        engine_.log().error("RPC '" + std::string(method) + "' on an object without a network view");
        return false;
    }
    return client_->rpc(v->viewId, method, target, std::move(args));
}

bool NetBinding::rpc(GameObject* obj, std::string_view method, PlayerRef target, Value::Array args) {
    NetworkView* v = viewOf(obj);
    if (!v) {
        engine_.log().error("RPC '" + std::string(method) + "' on an object without a network view");
        return false;
    }
    return client_->rpc(v->viewId, method, target, std::move(args));
}

// Serves local and remote spawns alike: a staged tree is used when its resource matches, otherwise
// the template is built now. View ids and placement are set before the tree is attached to the
// engine.
void NetBinding::createObject(const NetSpawnInfo& s) {
    std::unique_ptr<GameObject> tree;
    if (staged_ && stagedResource_ == s.resource) {
        tree = std::move(staged_);
    } else {
        std::string err;
        Resources* res = engine_.resources();
        tree = res ? res->buildTemplate(engine_, s.resource, err) : nullptr;
        if (!tree) {
            engine_.log().error("Cannot create the replicated object '" + s.resource + "': " + err);
            return;
        }
    }
    tree->setTemplatePath(s.resource);
    std::vector<NetworkView*> views = tree->getComponentsInChildren<NetworkView>(true);
    if (views.empty()) views.push_back(tree->addComponent<NetworkView>());
    // Stops at the shorter list: with three views and two ids, the third view gets neither an id
    // nor an owner.
    for (size_t i = 0; i < views.size() && i < s.viewIds.size(); ++i) {
        NetworkView* v = views[i];
        // Actor 0 stands for the room. If actor 2 spawns a room-owned object, ownerActor is 0
        // while creatorActor stays 2.
        v->ownerActor = s.roomOwned ? 0 : s.owner.actor;
        v->creatorActor = s.owner.actor;
        v->isRoomObject = s.roomOwned;
        v->instantiationData = s.data;
        v->setMine(s.isMine);
        v->setViewId(s.viewIds[i]);
    }
    tree->transform().setLocalPosition(s.position);
    tree->transform().setLocalRotation(s.rotation);
    // Read by spawn once the client returns; for a remote spawn the next local one resets it.
    lastCreated_ = engine_.attach(std::move(tree));
}

// The object's id is the id of its first view, so the ordinary view lookup finds it. An id that is
// not here is ignored.
void NetBinding::destroyObject(int32_t objectId) {
    NetworkView* v = NetworkView::find(engine_, objectId);
    if (!v) return;
    GameObject* obj = &v->gameObject();
    // Out of the directory at once: the id names nothing from now on, even before step 9.
    v->setViewId(0);
    engine_.destroy(obj);
}

void NetBinding::deliverRpc(int32_t viewId, const std::string& method, const Value::Array& args,
                            const RpcInfo& info) {
    NetworkView* v = NetworkView::find(engine_, viewId);
    if (!v) {
        engine_.log().info("RPC '" + method + "' for view " + std::to_string(viewId) + " that is not here");
        return;
    }
    GameObject& obj = v->gameObject();
    // A handler may destroy the object, so this reference is tested before each step of the walk.
    // The index and size are reread as well, because a handler may add components.
    ObjectRef keep(&obj);
    int handled = 0;
    const auto& comps = obj.components();
    for (size_t i = 0; keep && i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->isDestroyed()) continue;
        const RpcHandler* h = c->type().rpc(method);
        if (!h) continue;
        // Counted before the handler runs, so a call with bad arguments logs its own error and is
        // not also reported as not found. Several components may handle one call.
        ++handled;
        std::string err;
        if (!(*h)(*c, args, info, err))
            engine_.log().error("RPC '" + method + "' to " + c->type().name + " on '" + obj.name() +
                                "': " + err);
    }
    if (handled == 0)
        engine_.log().error("RPC method '" + method + "' not found on object '" + obj.name() + "'");
}

// Each component appends to one shared stream in component order. Nothing here marks where one
// ends: if the first writes two values and the second one, the array holds three. When nothing is
// written, state stays untouched and false is returned.
bool NetBinding::collectState(int32_t viewId, Value::Array& state) {
    NetworkView* v = NetworkView::find(engine_, viewId);
    if (!v) return false;
    brix::StateStream stream = brix::StateStream::forWriting();
    for (const auto& c : v->gameObject().components())
        if (!c->isDestroyed() && c->type().serialize) c->type().serialize(*c, stream);
    if (stream.values().empty()) return false;
    state = std::move(stream.values());
    return true;
}

// Runs the same serialize hooks over a reading stream. Each hook must read as many values as it
// wrote, and the components must come in the same order as on the sender, or later ones read their
// neighbours' values.
void NetBinding::applyState(int32_t viewId, const Value::Array& state, const RpcInfo& info) {
    NetworkView* v = NetworkView::find(engine_, viewId);
    if (!v) return;
    brix::StateStream stream = brix::StateStream::forReading(state, info);
    for (const auto& c : v->gameObject().components())
        if (!c->isDestroyed() && c->type().serialize) c->type().serialize(*c, stream);
}

namespace {
RequestFailure failure(const NetEvent& e) {
    return RequestFailure{e.code, e.reason};
}
} // namespace

// Handlers get just the fields passed below; the event's rejoined, inactive and subject values are
// not forwarded. Message names are matched as text, so renaming one here silently cuts off its
// handlers.
void NetBinding::onEvent(const NetEvent& e) {
    switch (e.kind) {
    case NetEventKind::ConnectedToMaster:
        engine_.broadcastAll("OnConnectedToMaster");
        break;
    case NetEventKind::JoinedLobby:
        engine_.broadcastAll("OnJoinedLobby");
        break;
    case NetEventKind::LeftLobby:
        engine_.broadcastAll("OnLeftLobby");
        break;
    case NetEventKind::RoomListUpdated:
        engine_.broadcastAll("OnRoomListUpdate");
        break;
    case NetEventKind::CreatedRoom:
        engine_.broadcastAll("OnCreatedRoom");
        break;
    case NetEventKind::JoinedRoom:
        engine_.broadcastAll("OnJoinedRoom");
        break;
    case NetEventKind::CreateRoomFailed:
        engine_.broadcastAll("OnCreateRoomFailed", failure(e).toMessage());
        break;
    case NetEventKind::JoinRoomFailed:
        engine_.broadcastAll("OnJoinRoomFailed", failure(e).toMessage());
        break;
    case NetEventKind::LeftRoom:
        engine_.broadcastAll("OnLeftRoom");
        break;
    case NetEventKind::PlayerEntered:
        engine_.broadcastAll("OnPlayerEnteredRoom", Value(e.player));
        break;
    case NetEventKind::PlayerLeft:
        engine_.broadcastAll("OnPlayerLeftRoom", Value(e.player));
        break;
    case NetEventKind::MasterClientSwitched:
        engine_.broadcastAll("OnMasterClientSwitched", Value(e.player));
        break;
    case NetEventKind::RoomPropertiesChanged:
        // The empty PlayerRef marks the room's own table, whatever player the event holds.
        engine_.broadcastAll("OnRoomPropertiesUpdate", PropertiesUpdate{PlayerRef{}, e.keys}.toMessage());
        break;
    case NetEventKind::PlayerPropertiesChanged:
        engine_.broadcastAll("OnPlayerPropertiesUpdate", PropertiesUpdate{e.player, e.keys}.toMessage());
        break;
    case NetEventKind::PropertyChangeFailed:
        // A compare-and-set that met another value lost an ordinary race; its writer decides
        // what follows (the score increments send it again). Any other refusal is an error.
        if (e.code == ErrorCode::ConditionFailed)
            engine_.log().info("Property change refused: " + e.reason);
        else
            engine_.log().error("Property change refused: " + e.reason);
        // Sent whichever way the refusal was logged, so a writer that lost a race can retry.
        engine_.broadcastAll("OnPropertyChangeFailed",
                             PropertyChangeFailure{e.player, e.code, e.reason, e.keys}.toMessage());
        break;
    case NetEventKind::PlayerNicknameChanged:
        engine_.broadcastAll("OnPlayerNicknameChanged", Value(e.player));
        break;
    case NetEventKind::RequestRefused:
        engine_.log().error("Room service refused a request: " + e.reason);
        engine_.broadcastAll("OnRequestRefused", failure(e).toMessage());
        break;
    case NetEventKind::Disconnected:
        engine_.broadcastAll("OnDisconnected", Value(static_cast<int32_t>(e.cause)));
        break;
    }
}

} // namespace brix
