// r_MenuUIController: the lobby's server list (entries made from ItemPrefab inside Content).
#include "menus/r_MenuServerListItem.h"
#include "menus/r_MenuUIController.h"

#include "lobby/ConnectMenu.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"

namespace brix {

// Runs before GetServer and entries touch a record, so both can dereference m_Item without a
// check. The empty-reference test comes first because the two after it go through the reference.
void r_MenuUIController::pruneServers() {
    // An entry destroyed from outside (its object gone with a parent) is no entry any more.
    std::erase_if(m_Servers, [](const Servers& s) {
        return !s.m_Item || s.m_Item->isDestroyed() || s.m_Item->gameObject().isDestroyed();
    });
}

// The result points into m_Servers, so it holds only until the next call that adds or erases a
// record.
Servers* r_MenuUIController::GetServer(const net::RoomInfo& info) {
    pruneServers();
    for (Servers& s : m_Servers)
        if (s.m_Item->MyRoom && r_MenuServerListItem::sameRoom(*s.m_Item->MyRoom, info)) return &s;
    return nullptr;
}

bool r_MenuUIController::ServerAlreadyExists(const net::RoomInfo& info) {
    return GetServer(info) != nullptr;
}

void r_MenuUIController::RemoveRoomFromServers(const net::RoomInfo& info) {
    Servers* s = GetServer(info);
    if (!s) return;
    engine().destroy(&s->m_Item->gameObject());
    // Copied out because s points into the vector being erased: erase_if shifts records down, and
    // comparing against s->m_Item would then compare against another entry.
    ComponentRef<r_MenuServerListItem> gone = s->m_Item;
    std::erase_if(m_Servers, [&](const Servers& x) { return x.m_Item == gone; });
}

// A room already listed is updated in place, or with clearList taken out with nothing put back. A
// room not yet listed gets a new entry whatever clearList says.
void r_MenuUIController::PopulateServerList(const net::RoomInfo& info, bool clearList) {
    log().info("PopulateServerList");
    if (Servers* s = GetServer(info)) {
        if (clearList) {
            RemoveRoomFromServers(info);
        } else {
            s->m_Item->MyRoom = info; // the latest description of the room
            s->m_Item->DoUpdate();
        }
        return;
    }
    GameObject* container = Content.get();
    if (!container || ItemPrefab.empty()) return;
    GameObject* obj = engine().instantiate(ItemPrefab.path, container->transform().position(),
                                           container->transform().rotation(), container);
    if (!obj) return; // the engine logged why
    r_MenuServerListItem* item = obj->getComponent<r_MenuServerListItem>();
    if (!item) {
        log().error("Server-list entry template '" + ItemPrefab.path + "' has no r_MenuServerListItem");
        // Without the component the object could never be found as an entry, so it must not stay
        // in the container.
        engine().destroy(obj);
        return;
    }
    item->Setup(info);
    m_Servers.push_back(Servers{ComponentRef<r_MenuServerListItem>(item)});
}

// Destroys each live child of Content, recorded in m_Servers or not. With no live child the
// records stay, and pruneServers drops the dead ones later.
void r_MenuUIController::ClearServers() {
    GameObject* container = Content.get();
    if (!container) return;
    std::vector<GameObject*> live;
    for (const auto& child : container->children())
        if (!child->isDestroyed()) live.push_back(child.get());
    if (live.empty()) return;
    m_Servers.clear();
    for (GameObject* child : live)
        engine().destroy(child);
}

void r_MenuUIController::RefreshServers() {
    const int64_t frame = time().frameCount;
    if (lastRefreshFrame_ == frame) return;
    // Set before the clearing and the room request, so a refresh asked for from inside either
    // returns at once.
    lastRefreshFrame_ = frame;
    ClearServers();
    ConnectMenu* cm = ConnectMenu::instance(engine());
    NetBinding* b = NetBinding::of(engine());
    if (cm && b && b->client().isConnected()) cm->GetRooms();
}

std::vector<r_MenuServerListItem*> r_MenuUIController::entries() {
    pruneServers();
    std::vector<r_MenuServerListItem*> out;
    for (const Servers& s : m_Servers)
        out.push_back(s.m_Item.get());
    return out;
}

} // namespace brix
