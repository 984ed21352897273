// The front-end menu state: which panel group the lobby shows. Held by the front end's menu
// (LobbyMenu), set by ConnectMenu (lobby joined), the menu's buttons and the region chooser
// (disconnection); the menu's ShowState shows the panels of a state.
#pragma once

namespace brix {

enum class MenuState : int { Connect = 0, Lobby = 1, Create = 2 };

} // namespace brix
