/*
 * Keeps the current menu in a slot held per Engine; instance() returns null while the slot is
 * empty.
 */
#include "lobby/LobbyMenu.h"

#include "platform/core/Engine.h"

namespace brix {

LobbyMenu* LobbyMenu::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

void LobbyMenu::takeInstance() {
    Shared& s = engine().local<Shared>();
    // The test against this lets a menu take the slot again without destroying itself.
    if (LobbyMenu* old = s.instance.get(); old && old != this) engine().destroy(old);
    s.instance = this;
}

} // namespace brix
