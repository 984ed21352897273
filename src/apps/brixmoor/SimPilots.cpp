// SimRunner: the pilots. Once every body is in, each player in the match is handed to a pilot
// of the chosen skill, which works that client's input before every frame. The runner watches
// the bodies only to tell what happens (a body gone, a body back) and to report where each one
// ended up against the other clients' copies of it.
#include "SimRunner.h"

#include "match/RoomMultiplayerMenu.h"
#include "platform/core/Engine.h"
#include "platform/net/NetworkView.h"
#include "player/PlayerDamage.h"

#include <cmath>
#include <cstdio>

namespace brix::app {

namespace {

GameObject* bodyOf(Engine& e) {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(e);
    return rmm ? rmm->Player.get() : nullptr;
}

// To a thousandth (a millimetre, a thousandth of a health point): enough for a reader.
double rounded(double x) {
    return std::round(x * 1000.0) / 1000.0;
}

std::string at(Vec3 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

} // namespace

SimRunner::Outcome SimRunner::takeControls() {
    std::vector<int> playing;
    for (int k : inMatch())
        if (bodyOf(engine(k))) playing.push_back(k);
    if (playing.empty()) return Outcome::Done; // a map without a match: nobody to drive
    std::string error;
    skills_ = PilotSkills::load(PilotSkills::fileIn(options_.data()), error);
    if (!skills_) return failed("cannot read the pilots' skill table: " + error);
    const PilotSkill& skill = skills_->level(options_.pilotSkill);
    pilots_.clear();
    pilots_.resize(size_t(group_->size()));
    hadBody_.assign(size_t(group_->size()), false);
    for (int k : playing) {
        if (k == 0 && options_.person) continue; // a person at a window plays client 1
        pilots_[size_t(k)] = std::make_unique<PlayerPilot>(engine(k), skill);
        pilots_[size_t(k)]->setFights(pilotsFight_);
        hadBody_[size_t(k)] = true;
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "pilots of skill %d take the controls: they notice a target in %.2f s, turn at up to "
                  "%.0f deg/s and aim within about %.1f deg",
                  skill.level, skill.reactionSeconds, skill.turnSpeed, skill.aimError);
    say(0, text);
    return Outcome::Done;
}

void SimRunner::setPilotsFight(bool fight) {
    pilotsFight_ = fight;
    for (auto& pilot : pilots_)
        if (pilot) pilot->setFights(fight);
}

void SimRunner::drivePilots() {
    for (auto& pilot : pilots_)
        if (pilot) pilot->think(group_->dt());
}

void SimRunner::watchBodies() {
    for (size_t k = 0; k < pilots_.size(); ++k) {
        if (!pilots_[k]) continue;
        GameObject* body = bodyOf(engine(int(k)));
        if (bool(body) == hadBody_[k]) continue;
        hadBody_[k] = body != nullptr;
        say(int(k) + 1, body ? "back in play at " + at(body->transform().position()) : "lost its body");
    }
}

void SimRunner::addBodyReport(int k, SimReport::Json& one) {
    using Json = SimReport::Json;
    GameObject* body = bodyOf(engine(k));
    const PlayerPilot* pilot = size_t(k) < pilots_.size() ? pilots_[size_t(k)].get() : nullptr;
    one["distance_walked"] = rounded(pilot ? pilot->distanceWalked() : 0.0);
    if (!body) {
        one["position"] = nullptr;
        one["health"] = nullptr;
        one["replica_error_m"] = nullptr;
        return;
    }
    const Vec3 p = body->transform().position();
    one["position"] = Json::array({rounded(p.x), rounded(p.y), rounded(p.z)});
    const PlayerDamage* damage = body->getComponent<PlayerDamage>();
    one["health"] = damage ? Json(rounded(damage->currentHp)) : Json(nullptr);
    // The farthest any other client's copy of this body stands from the owner's.
    const NetworkView* view = body->getComponent<NetworkView>();
    Json error = nullptr;
    for (int i = 0; view && i < group_->size(); ++i) {
        if (i == k) continue;
        const NetworkView* copy = NetworkView::find(engine(i), view->viewId);
        if (!copy) continue;
        const double off = Vec3::distance(copy->gameObject().transform().position(), p);
        if (error.is_null() || off > error.get<double>()) error = off;
    }
    one["replica_error_m"] = error.is_null() ? error : Json(rounded(error.get<double>()));
}

} // namespace brix::app
