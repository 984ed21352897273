// Which components of the running scene handle each named message, so that a broadcast (a
// service event to the whole scene, or GameObject::broadcastMessage to a subtree) visits only
// the objects that can receive it instead of walking the whole tree. The engine keeps it: a
// component joins when it is attached to the scene and leaves when it is destroyed, whether its
// object is active or not and whether it is enabled or not, because that is checked when the
// message arrives.
//
// Delivery is the walk it replaces: objects in tree order (as the tree stood when the broadcast
// began), each reached only if it is still there and active when its turn comes; objects put into
// the scene during the broadcast wait for the next one; an object already in the scene that gains
// a receiver before its turn gets the message.
#pragma once

#include "platform/core/Handles.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace brix {

class Component;
class GameObject;

class MessageIndex {
public:
    MessageIndex();
    ~MessageIndex();
    MessageIndex(const MessageIndex&) = delete;
    MessageIndex& operator=(const MessageIndex&) = delete;

    // A component attached to the scene.
    void add(Component* c);
    // A component being destroyed; its entries go at the next compact.
    void remove(const Component* c);
    // Drops the entries of destroyed components (before they are freed).
    void compact();

    // Stamps an object as it joins the scene, so a broadcast knows which objects it began with.
    void stampAttached(GameObject& o);
    // An object is about to leave its parent's (or the scene's) list of children, which moves its
    // later siblings up: a running broadcast takes note of the tree order it began with first.
    void treeWillShrink(const std::vector<std::unique_ptr<GameObject>>& roots);

    // Delivers `name` to the receivers under `scope` (the whole scene when null); returns how many
    // components took it.
    int broadcast(const std::string& name, const Value& arg, GameObject* scope);

private:
    struct Receivers {
        std::vector<Component*> list;
        bool dirty = false;
    };
    struct Target {
        uint32_t from, size; // the object's tree position (sibling indices from its root) in `paths`
        ObjectRef obj;
        uint32_t rank = 0; // its place in `ranks`, once taken
    };
    // One broadcast in progress; a handler may start another, so they stack. While the tree has
    // only grown since it began (objects are added at the end of a list of children), tree
    // positions taken now compare with those taken then. Before anything leaves the tree, the
    // tree order is taken down once (`ranks`), and from then on compares.
    struct Running {
        const std::string* name = nullptr;
        GameObject* scope = nullptr;
        uint64_t attachedBefore = 0;
        std::vector<uint32_t> paths;
        std::vector<Target> targets;
        size_t next = 0;
        bool ranked = false;
        std::unordered_map<const GameObject*, uint32_t> ranks;
        uint32_t scopeFrom = 0, scopeTo = 0; // ranks of the scope's subtree
        bool before(const Target& a, const Target& b) const;
        Target targetFor(GameObject* o);
        void joinLate(GameObject* o);
        void rankTree(const std::vector<std::unique_ptr<GameObject>>& roots);
    };

    std::unordered_map<std::string, Receivers> receivers_;
    std::vector<Receivers*> dirty_;
    std::vector<std::unique_ptr<Running>> running_; // kept for reuse; the first `depth_` run
    size_t depth_ = 0;
    uint64_t serial_ = 0;
};

} // namespace brix
