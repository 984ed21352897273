// The front-end menu state: which panel group the lobby shows. Held by the menu controller
// (r_MenuUIController::m_State), set by ConnectMenu (lobby joined), the menu's buttons and the
// region chooser (disconnection).
#pragma once

namespace brix {

enum class MenuState : int { Connect = 0, Lobby = 1, Create = 2 };

} // namespace brix
