// Operates one client's online front end the way a player does: presses its buttons, opens the
// mode drop-down and picks an item, steps the option steppers until the shown value is the wanted
// one, types into its fields and clicks server-list entries. Each action reports whether the
// control took it (a hidden or disabled control does not) and says why in problem(). The
// headless match runner and the front-end tests drive the menu through it; it reads only what is
// on screen, never sets the menu's fields itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brix {

class Engine;
class Button;
class InputField;
class r_MenuUIController;
class r_MenuServerListItem;
enum class MenuState : int;

class MenuPilot {
public:
    explicit MenuPilot(Engine& engine) : engine_(&engine) {}

    r_MenuUIController* menu() const;
    bool inState(MenuState s) const;
    const std::string& problem() const { return problem_; }

    // Buttons.
    bool openCreatePanel();
    bool backToServers();
    bool pressContinue();
    bool pressRefresh();
    bool pressChangeServer();
    // The region button whose click asks for `token` ("us", "eu", ...).
    bool pressRegion(std::string_view token);

    // The create-room options (the create panel must be shown).
    bool chooseMode(std::string_view mode);
    bool chooseMap(std::string_view mapName);
    bool choosePlayers(int count);
    bool chooseBots(int count);
    bool chooseKillLimit(int kills);

    // Typing: the whole field then reads `text` (as far as the field keeps it).
    bool typePlayerName(std::string text);
    bool typeRoomName(std::string text);
    bool typeRoomPassword(std::string text);
    bool typeJoinPassword(std::string text);
    bool typeSearch(std::string text);

    // The server list as shown.
    std::vector<r_MenuServerListItem*> serverEntries() const;
    r_MenuServerListItem* serverEntry(std::string_view roomName) const;
    bool join(std::string_view roomName);

    // What the menu shows.
    std::string shownText(std::string_view what) const; // "players", "bots", "kills", "map", "mode", "status"

private:
    bool press(Button* b, std::string_view what);
    bool type(InputField* f, std::string text, std::string_view what);
    // Presses `right` until `shown()` reads `want`, at most `count` times.
    bool stepTo(Button* right, size_t count, const std::string& want, std::string_view what,
                std::string (MenuPilot::*shown)() const);
    std::string playersShown() const;
    std::string botsShown() const;
    std::string killsShown() const;
    std::string mapShown() const;
    bool fail(std::string why);

    Engine* engine_;
    mutable std::string problem_;
};

} // namespace brix
