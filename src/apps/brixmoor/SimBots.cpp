// SimRunner: the bots, as the clients show them, and what a mode needs that this build lacks.
// Every bot any client's registry of living bots holds (in "Wave Survival", whose configured
// waves list their bots in no registry, every bot of the client's scene, looked at every few
// frames) is kept by its network view from its first sighting: its kind (its template's name), its team where it has one (in "YouVsBots" the
// bots are the second team, whose points their kills score), whether some client still shows
// it alive, and the players it killed, each kill counted by the one client that judged it (the
// master for a strike, the struck player's client for a bullet). The kills of bots by players
// are the players' own stored "KillsBot" counters, from the moment they entered the match.
#include "SimRunner.h"

#include "bots/MultiplayerAi.h"
#include "bots/WaveZombieSpectatorManager.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/core/Engine.h"
#include "platform/net/NetworkView.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

#include <numeric>

namespace brix::app {

namespace {

int storedKillsBot(Engine& e) {
    return m_PrefsHandler::GetInt(e.prefs(), prefkeys::KillsBot, 0);
}

} // namespace

void SimRunner::watchBots(bool now) {
    const size_t n = size_t(group_->size());
    killsBotBefore_.resize(n);
    const bool unlisted = mode_ == lobby::GameModes::WaveSurvival;
    // A walk of every client's scene costs more than a frame should: every few frames.
    if (unlisted && !now && group_->frames() % kBotLookupFrames != 0) return;
    for (auto& [view, bot] : bots_)
        bot.alive = false;
    for (size_t k = 0; k < n; ++k) {
        Engine& e = engine(int(k));
        if (map_.empty() || e.sceneName() != map_) continue;
        if (!killsBotBefore_[k]) killsBotBefore_[k] = storedKillsBot(e);
        auto take = [&](const MultiplayerAi* ai) {
            const GameObject* o = ai ? &ai->gameObject() : nullptr;
            const NetworkView* view = o ? o->getComponent<NetworkView>() : nullptr;
            if (!ai || !view || !ai->accepted()) return;
            BotRecord& bot = bots_[view->viewId];
            if (bot.kind.empty()) {
                bot.kind = o->name();
                bot.kills.assign(n, 0);
            }
            bot.kills[k] = std::max(bot.kills[k], ai->kills);
            bot.alive = bot.alive || !ai->IsDead;
        };
        if (unlisted) {
            for (const MultiplayerAi* ai : e.findObjectsOfType<MultiplayerAi>())
                take(ai);
        } else if (const WaveZombieSpectatorManager* living = WaveZombieSpectatorManager::instance(e)) {
            for (const ObjectRef& r : living->players)
                take(r.get() ? r.get()->getComponent<MultiplayerAi>() : nullptr);
        }
    }
}

void SimRunner::addBotsReport() {
    using Json = SimReport::Json;
    watchBots(true); // as the bots stand at the end
    const bool secondTeam = mode_ == lobby::GameModes::YouVsBots;
    Json list = Json::array();
    int alive = 0, kills = 0;
    for (const auto& [view, bot] : bots_) {
        const int k = std::accumulate(bot.kills.begin(), bot.kills.end(), 0);
        Json one = Json::object();
        one["view"] = view;
        one["kind"] = bot.kind;
        one["team"] = secondTeam ? Json(lobby::TeamNames::Team2) : Json(nullptr);
        one["alive"] = bot.alive;
        one["kills"] = k;
        list.push_back(std::move(one));
        alive += bot.alive ? 1 : 0;
        kills += k;
    }
    int ofBots = 0;
    for (size_t c = 0; c < killsBotBefore_.size(); ++c)
        if (killsBotBefore_[c]) ofBots += storedKillsBot(engine(int(c))) - *killsBotBefore_[c];
    report_.set("bots", list);
    report_.set("bots_alive", alive);
    report_.set("bot_kills", kills);
    report_.set("kills_of_bots", ofBots);
}

int SimRunner::botsSeen(int client) {
    int seen = 0;
    for (const MultiplayerAi* ai : engine(client).findObjectsOfType<MultiplayerAi>())
        seen += ai->accepted() && !ai->IsDead ? 1 : 0;
    return seen;
}

} // namespace brix::app
