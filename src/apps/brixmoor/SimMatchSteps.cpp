// SimRunner: the match steps. Every client in the map chooses a team through its HUD's join
// buttons, as a player would (with --team auto: the usable button of the smallest team), and
// spawns; the pilots take the controls and the play time runs; then each client opens its in-match menu with its key and client
// 1's scoreboard is printed as its HUD shows it. The HUD is driven and read through HudPilot.
#include "SimRunner.h"

#include "lobby/room_properties.h"
#include "match/HudPilot.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace brix::app {

const std::string* SimRunner::stringProp(const net::PropertyTable& t, const char* key) {
    const Value* v = net::findProperty(t, key);
    return v ? v->get<std::string>() : nullptr;
}

SimReport::Json SimRunner::intOrNull(const net::PropertyTable& t, const char* key) {
    const Value* v = net::findProperty(t, key);
    const int32_t* i = v ? v->get<int32_t>() : nullptr;
    return i ? SimReport::Json(*i) : SimReport::Json(nullptr);
}

std::vector<int> SimRunner::inMatch() const {
    std::vector<int> out;
    for (int i = 0; i < group_->size(); ++i) {
        const net::RoomClient& c = group_->client(i).net().client();
        bool joined = i == 0 || joinState_[size_t(i)] == 2;
        if (joined && c.inRoom() && group_->client(i).engine().sceneName() == map_) out.push_back(i);
    }
    return out;
}

void SimRunner::addMatchSteps() {
    for (int k = 0; k < options_.clients; ++k)
        addStep({"client " + std::to_string(k + 1) + " choosing a team",
                 {},
                 [this, k] {
                     if (chosenTeam_[size_t(k)].empty())
                         return k == 0 && options_.person ? personsTeam() : chooseTeam(k);
                     return pollTeamSeen(k);
                 },
                 k == 0 && options_.person ? std::numeric_limits<double>::infinity() : 10.0});
    addStep({"spawning", {}, [this] { return pollBodies(); }, 10.0});
    addStep({"handing the players to their pilots", [this] { return takeControls(); }, {}, 1.0});

    auto playStart = std::make_shared<double>(0.0);
    addStep({"playing",
             [this, playStart] {
                 *playStart = simTime();
                 char text[64];
                 if (std::isinf(options_.seconds))
                     std::snprintf(text, sizeof text, "playing");
                 else
                     std::snprintf(text, sizeof text, "playing for %.1f s", options_.seconds);
                 say(0, text);
                 return Outcome::Wait;
             },
             [this, playStart] {
                 watchBodies();
                 // The wave modes end at their win or game over.
                 if (wavesOver_) {
                     say(0, "end of play: the waves are over");
                     return Outcome::Done;
                 }
                 if (simTime() - *playStart + 1e-9 < options_.seconds) return Outcome::Wait;
                 say(0, "end of play");
                 return Outcome::Done;
             },
             options_.seconds + 1.0});

    // Each player opens the in-match menu (with the scoreboard) with its key; a few frames let
    // the lists take every member in.
    auto frames = std::make_shared<int>(0);
    addStep({"showing the scoreboard",
             [this, frames] {
                 for (int k : inMatch()) {
                     if (k == 0 && options_.person) continue; // the person opens the menu or not
                     HudPilot hud(engine(k));
                     if (hud.hud() && !hud.menuOpen()) hud.toggleMenu();
                 }
                 *frames = 0;
                 return Outcome::Wait;
             },
             [this, frames] {
                 if (++*frames < 5) return Outcome::Wait;
                 if (!inMatch().empty() && inMatch().front() == 0) {
                     say(1, "scoreboard:");
                     for (const std::string& l : scoreboardLines(0))
                         say(0, "  " + l);
                 }
                 return Outcome::Done;
             },
             2.0});
}

SimRunner::Outcome SimRunner::chooseTeam(int k) {
    std::vector<int> here = inMatch();
    if (std::find(here.begin(), here.end(), k) == here.end()) return Outcome::Done; // not in the match
    HudPilot hud(engine(k));
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine(k));
    if (!rmm || !hud.hud()) {
        // A map scene without a match manager has no teams to join.
        say(k + 1, "this map has no match set-up: no team to join");
        return Outcome::Done;
    }
    // The team menu is up once the match's first moments are over (the HUD has started and
    // counted the teams).
    if (!rmm->isActiveAndEnabled() || rmm->delayAction) return Outcome::Wait;

    std::vector<HudPilot::JoinButton> buttons = hud.joinButtons();
    const HudPilot::JoinButton* pick = nullptr;
    std::string why;
    if (options_.team != "auto") {
        for (const HudPilot::JoinButton& b : buttons)
            if (options_.team == b.team) pick = &b;
        if (!pick || !pick->shown)
            return badOption("--team " + options_.team + ": the HUD offers no " + options_.team +
                             " button in " + mode_);
        if (!pick->usable) {
            why = options_.team + " is not open (the teams must stay even), ";
            pick = nullptr;
        }
    }
    if (!pick) {
        // As a player would: of the buttons that can be pressed, the one of the smallest team.
        for (const HudPilot::JoinButton& b : buttons)
            if (b.usable && b.count && (!pick || *b.count < *pick->count)) pick = &b;
    }
    if (!pick) return Outcome::Wait; // no button usable yet (the counts are still coming in)
    if (!hud.pressJoin(pick->title)) return failed("client " + std::to_string(k + 1) + ": " + hud.problem());
    chosenTeam_[size_t(k)] = pick->team;
    say(k + 1, why + "presses \"" + pick->label + "\" and joins " + pick->team);
    return Outcome::Wait;
}

SimRunner::Outcome SimRunner::personsTeam() {
    std::vector<int> here = inMatch();
    if (std::find(here.begin(), here.end(), 0) == here.end()) return Outcome::Done; // not in the match
    const std::string* team =
        stringProp(group_->client(0).net().client().localPlayerProperties(), lobby::PlayerProps::TeamName);
    if (!team || team->empty() || *team == lobby::TeamNames::Spectators) return Outcome::Wait;
    chosenTeam_[0] = *team;
    say(1, "joins " + *team);
    return Outcome::Wait;
}

SimRunner::Outcome SimRunner::pollTeamSeen(int k) {
    // The next player chooses once everybody sees this choice, so the buttons show fair counts.
    const PlayerRef me = group_->client(k).net().client().localPlayer();
    for (int i : inMatch()) {
        const net::RoomMember* m = group_->client(i).net().client().player(me);
        const std::string* team = m ? stringProp(m->properties, lobby::PlayerProps::TeamName) : nullptr;
        if (!team || *team != chosenTeam_[size_t(k)]) return Outcome::Wait;
    }
    return Outcome::Done;
}

SimRunner::Outcome SimRunner::pollBodies() {
    std::vector<int> here = inMatch();
    for (int k : here) {
        if (chosenTeam_[size_t(k)].empty()) continue;
        RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine(k));
        GameObject* body = rmm ? rmm->Player.get() : nullptr;
        NetworkView* view = body ? body->getComponent<NetworkView>() : nullptr;
        if (!view) return Outcome::Wait;
        for (int i : here)
            if (!NetworkView::find(engine(i), view->viewId)) return Outcome::Wait;
    }
    for (int k : here) {
        if (chosenTeam_[size_t(k)].empty()) continue;
        GameObject* body = RoomMultiplayerMenu::instance(engine(k))->Player.get();
        Vec3 p = body->transform().position();
        char at[96];
        std::snprintf(at, sizeof at, " at (%.1f, %.1f, %.1f)", p.x, p.y, p.z);
        say(k + 1, "spawned as \"" + body->name() + "\" in " + chosenTeam_[size_t(k)] + at +
                       ", seen by every client");
    }
    return Outcome::Done;
}

std::vector<std::string> SimRunner::scoreboardLines(int client) {
    HudPilot hud(engine(client));
    std::vector<std::string> out = hud.scoreLines();
    for (const HudPilot::List& l : hud.scoreboard()) {
        out.push_back(l.heading + ":");
        for (const HudPilot::Row& r : l.rows)
            out.push_back("  " + r.name + "  " + r.kills + "  " + r.deaths + "  " + r.ping);
    }
    return out;
}

void SimRunner::addMatchReport() {
    using Json = SimReport::Json;
    Json players = Json::array();
    for (int k = 0; k < group_->size(); ++k) {
        net::RoomClient& c = group_->client(k).net().client();
        if (!c.inRoom()) continue;
        const net::PropertyTable& props = c.localPlayerProperties();
        const std::string* team = stringProp(props, lobby::PlayerProps::TeamName);
        RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine(k));
        Json one = Json::object();
        one["nickname"] = c.nickname();
        one["team"] = team ? Json(*team) : Json(nullptr);
        one["kills"] = intOrNull(props, lobby::PlayerProps::Kills);
        one["deaths"] = intOrNull(props, lobby::PlayerProps::Deaths);
        one["has_body"] = rmm && rmm->Player;
        addBodyReport(k, one);
        addWeaponReport(k, one);
        players.push_back(one);
    }
    report_.set("players", players);

    Json scores = nullptr;
    if (const net::ClientRoom* r = group_->client(0).net().client().room()) {
        scores = Json::object();
        for (const char* key :
             {lobby::RoomProps::Team1Score, lobby::RoomProps::Team2Score, lobby::RoomProps::Team3Score})
            scores[key] = intOrNull(r->properties(), key);
    }
    report_.set("team_scores", scores);
    report_.set("scoreboard",
                inMatch().empty() || inMatch().front() != 0 ? Json::array() : Json(scoreboardLines(0)));
}

} // namespace brix::app
