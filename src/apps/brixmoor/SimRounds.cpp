// SimRunner: what the runner watches after every frame, as the players see it: client 1's kill
// feed, line by line as it appears; the rounds, which the game itself ends, announces (each
// client's HUD shows its victory or defeat panel) and restarts in the same room. A round's
// result is taken once every playing client shows the end and half a second has passed, so the
// kills, deaths and team points still travelling through the room service when the round ended
// are in it; the next round begins when every client plays again.
#include "SimRunner.h"

#include "lobby/room_properties.h"
#include "match/HudPilot.h"
#include "match/MatchRules.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/WhoKilledWho.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "weapons/ShotTally.h"
#include "weapons/WeaponManager.h"

#include <cmath>
#include <cstdio>

namespace brix::app {

namespace {

// Seconds after the end before a round's figures are taken, and the longest the runner waits
// for every client to show the end.
constexpr double kSettle = 0.5;
constexpr double kEndingAtMost = 3.0;

double roundedSeconds(double t) {
    return std::round(t * 1e6) / 1e6;
}

std::string text(const SimReport::Json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

} // namespace

void SimRunner::observe() {
    watchFeed();
    watchRounds();
    watchBots();
    watchWaves();
}

void SimRunner::watchFeed() {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine(0));
    const WhoKilledWho* feed = rmm ? rmm->getComponent<WhoKilledWho>() : nullptr;
    if (!feed) return;
    for (const WhoKillWho& l : feed->whoKillWho) {
        if (l.serial <= feedSeen_) continue;
        // The feed shows a few lines at a time: more in one frame push the oldest out unread.
        if (l.serial > feedSeen_ + 1) {
            const std::string lost = std::to_string(l.serial - feedSeen_ - 1);
            say(0, "feed: " + lost + " line(s) went by unread");
        }
        feedSeen_ = l.serial;
        std::string line = l.killer + " " + l.middleText;
        if (!l.killed.empty()) line += " " + l.killed;
        killFeed_.push_back(line);
        say(0, "feed: " + line);
    }
}

void SimRunner::watchRounds() {
    playing_.clear();
    size_t ended = 0;
    for (int k = 0; k < group_->size(); ++k) {
        if (chosenTeam_[size_t(k)].empty() || engine(k).sceneName() != map_) continue;
        RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine(k));
        if (!rmm) continue;
        playing_.push_back(k);
        ended += rmm->roundEnded ? 1 : 0;
    }
    if (playing_.empty()) return;
    switch (roundState_) {
    case RoundState::Playing:
        if (ended == 0) return;
        roundState_ = RoundState::Ending;
        roundEndedAt_ = simTime();
        return;
    case RoundState::Ending: {
        const double since = simTime() - roundEndedAt_;
        if ((ended == playing_.size() && since + 1e-9 >= kSettle) || since >= kEndingAtMost) closeRound();
        return;
    }
    case RoundState::Over:
        if (ended > 0) return;
        roundState_ = RoundState::Playing;
        say(0, "round " + std::to_string(rounds_.size() + 1) + " begins: the match restarts in the same room");
        return;
    }
}

void SimRunner::closeRound() {
    using Json = SimReport::Json;
    const bool freeForAll = match::isFreeForAll(mode_);
    Json players = Json::array(), winners = Json::array();
    std::string lines;
    for (int k : playing_) {
        net::RoomClient& c = group_->client(k).net().client();
        const net::PropertyTable& props = c.localPlayerProperties();
        const std::string* team = stringProp(props, lobby::PlayerProps::TeamName);
        Json p = Json::object();
        p["nickname"] = c.nickname();
        p["team"] = team ? Json(*team) : Json(nullptr);
        p["kills"] = intOrNull(props, lobby::PlayerProps::Kills);
        p["deaths"] = intOrNull(props, lobby::PlayerProps::Deaths);
        // The winners are those whose HUD shows the victory panel: a player, or a team.
        if (std::optional<bool> won = HudPilot(engine(k)).roundResult(); won && *won) {
            Json w = freeForAll || !team ? Json(c.nickname()) : Json(*team);
            if (std::find(winners.begin(), winners.end(), w) == winners.end()) winners.push_back(w);
        }
        lines += "\n  " + c.nickname() + ": kills " + text(p["kills"]) + ", deaths " + text(p["deaths"]);
        players.push_back(std::move(p));
    }
    Json scores = nullptr;
    if (const net::ClientRoom* r = group_->client(playing_.front()).net().client().room()) {
        scores = Json::object();
        for (const char* key :
             {lobby::RoomProps::Team1Score, lobby::RoomProps::Team2Score, lobby::RoomProps::Team3Score})
            scores[key] = intOrNull(r->properties(), key);
    }
    Json round = Json::object();
    round["winner"] = winners.size() == 1 ? winners[0] : winners.empty() ? Json(nullptr) : winners;
    round["ended_at"] = roundedSeconds(roundEndedAt_);
    round["players"] = std::move(players);
    round["team_scores"] = scores;
    round["kill_feed_upto"] = killFeed_.size(); // lines of kill_feed_lines shown by then
    rounds_.push_back(round);
    roundState_ = RoundState::Over;

    char at[32];
    std::snprintf(at, sizeof at, "%.2f", roundEndedAt_);
    std::string result = "round " + std::to_string(rounds_.size()) + " ended at " + at + " s: ";
    if (round["winner"].is_null())
        result += "no winner";
    else
        result += "won by " + (round["winner"].is_array() ? round["winner"].dump() : text(round["winner"]));
    if (!freeForAll && scores.is_object())
        result += ", team points " + text(scores[lobby::RoomProps::Team1Score]) + " / " +
                  text(scores[lobby::RoomProps::Team2Score]) + " / " + text(scores[lobby::RoomProps::Team3Score]);
    say(0, result + lines);
}

void SimRunner::addRoundsReport() {
    // A round that ended is complete even when the run stops before its figures settled.
    if (roundState_ == RoundState::Ending && !playing_.empty()) closeRound();
    report_.set("rounds_completed", rounds_.size());
    report_.set("rounds", SimReport::Json(rounds_));
    report_.set("kill_feed_lines", killFeed_);
    int64_t shots = 0, hits = 0;
    for (int k = 0; k < group_->size(); ++k) {
        const weapons::ShotTally& t = weapons::ShotTally::of(engine(k));
        shots += t.shots();
        hits += t.hits();
    }
    report_.set("shots_fired", shots);
    report_.set("hits", hits);
}

void SimRunner::addWeaponReport(int k, SimReport::Json& one) {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine(k));
    GameObject* body = rmm ? rmm->Player.get() : nullptr;
    const WeaponManager* holder = body ? body->getComponentInChildren<WeaponManager>() : nullptr;
    one["weapon"] = holder && holder->index >= 0 ? SimReport::Json(lobby::weaponCode(holder->index + 1))
                                                 : SimReport::Json(nullptr);
    const weapons::ShotTally& t = weapons::ShotTally::of(engine(k));
    one["shots_fired"] = t.shots();
    one["hits"] = t.hits();
}

} // namespace brix::app
