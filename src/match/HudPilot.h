// Operates one client's in-match HUD the way a player does: presses the team-join, resume and
// leave buttons, opens and closes the in-match menu with its key, and reads what the HUD shows:
// the join buttons with the head counts their labels show, the score lines and the scoreboard
// lists. Each action reports whether the control took it and says why in problem(). The headless
// match runner and the match tests drive the HUD through it (the front end has MenuPilot); it
// reads what is on screen and never sets the match's fields itself.
#pragma once

#include "lobby/room_properties.h"

#include <optional>
#include <string>
#include <vector>

namespace brix {

class Engine;
class Button;
class r_GameUIController;

class HudPilot {
public:
    using TeamTitles = lobby::TeamTitles;

    explicit HudPilot(Engine& engine) : engine_(&engine) {}

    r_GameUIController* hud() const;
    const std::string& problem() const { return problem_; }

    // One of the three join buttons as shown.
    struct JoinButton {
        TeamTitles title = TeamTitles::Team1;
        std::string team;         // the team it joins: "Team_1", "Team_2" or "Zombie"
        bool shown = false;       // visible on screen
        bool usable = false;      // shown and it would take a press
        std::optional<int> count; // the head count its label shows (nothing before the first count)
        std::string label;
    };
    // Team 1, team 2 and the third team, in that order (empty without a HUD).
    std::vector<JoinButton> joinButtons() const;
    std::optional<JoinButton> joinButton(TeamTitles title) const;

    bool pressJoin(TeamTitles title);
    bool pressResume();
    bool pressLeave();

    // Presses the in-match menu key; the match takes it in the next frame.
    void toggleMenu();
    bool menuOpen() const;

    // The round's result as its panel shows it: true for the victory panel, false for the
    // defeat panel, nothing while neither is up.
    std::optional<bool> roundResult() const;

    // The score lines and the leading player as shown, top to bottom.
    std::vector<std::string> scoreLines() const;
    struct Row {
        std::string name, kills, deaths, ping;
    };
    struct List {
        std::string heading; // "Team_1", "Team_2", "Zombie", "Free for all", "Spectators"
        std::vector<Row> rows;
    };
    // The scoreboard lists on screen that hold rows, in the HUD's order.
    std::vector<List> scoreboard() const;

private:
    const Button* button(const r_GameUIController& hud, TeamTitles title) const;
    bool press(Button* b, const std::string& what);
    bool fail(std::string why);

    Engine* engine_;
    std::string problem_;
};

} // namespace brix
