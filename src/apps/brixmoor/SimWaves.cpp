// SimRunner: the wave modes. A "Wave Survival" room plays the map's configured waves
// (m_WaveManager) until every wave is cleared, the players' win; a "Survival" room plays its timed
// waves (MultiplayerWaveManager) until the last one is cleared, the game over. The runner reads
// the wave manager of the master client, which runs the waves (the others show what it sends),
// says when a wave begins and when it is cleared with its bots spawned and killed, and ends the
// play at the win or the game over, or when the asked seconds are up, whichever comes first.
#include "SimRunner.h"

#include "bots/MultiplayerWaveManager.h"
#include "bots/m_WaveManager.h"
#include "lobby/room_properties.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"

namespace brix::app {

namespace {

bool waveMode(const std::string& mode) {
    return mode == lobby::GameModes::WaveSurvival || mode == lobby::GameModes::Survival;
}

std::string tallyText(const bots::WaveTally& t) {
    return std::to_string(t.spawned) + " bot(s) spawned, " + std::to_string(t.killed) + " killed";
}

// What a running wave manager of either kind shows; `total`: its number of waves.
template <class Manager> std::optional<SimRunner::WaveView> viewOf(const Manager& m, int total) {
    if (!m.isActiveAndEnabled()) return std::nullopt;
    SimRunner::WaveView v;
    v.wave = m.waveNumber();
    v.total = total;
    v.completed = m.wavesCompleted();
    v.over = m.isGameOver();
    v.tallies = &m.tallies();
    return v;
}

} // namespace

std::optional<SimRunner::WaveView> SimRunner::waveView() {
    if (!waveMode(mode_)) return std::nullopt;
    // The master runs the waves; client 1 stands in while no client in the match is master.
    std::vector<int> here = inMatch();
    if (here.empty()) return std::nullopt;
    int k = here.front();
    for (int i : here)
        if (group_->client(i).net().client().isMasterClient()) k = i;
    Engine& e = engine(k);
    if (mode_ == lobby::GameModes::WaveSurvival) {
        const m_WaveManager* m = m_WaveManager::instance(e);
        return m ? viewOf(*m, m->waveCount()) : std::nullopt;
    }
    const MultiplayerWaveManager* m = MultiplayerWaveManager::instance(e);
    return m ? viewOf(*m, m->totalWaves()) : std::nullopt;
}

void SimRunner::watchWaves() {
    if (!waveMode(mode_) || wavesOver_) return;
    std::optional<WaveView> v = waveView();
    if (!v) return;
    const std::string of = " of " + std::to_string(v->total);
    // A cleared wave is told with what it saw, then the wave after it.
    for (; wavesTold_ < v->completed; ++wavesTold_) {
        const size_t i = size_t(wavesTold_);
        const bots::WaveTally t = i < v->tallies->size() ? (*v->tallies)[i] : bots::WaveTally{};
        say(0, "wave " + std::to_string(wavesTold_ + 1) + of + " cleared: " + tallyText(t));
    }
    if (v->over) {
        wavesOver_ = true;
        say(0, mode_ == lobby::GameModes::WaveSurvival ? "every wave cleared: the players win"
                                                       : "game over: every wave cleared");
        return;
    }
    if (v->wave != waveTold_) {
        waveTold_ = v->wave;
        say(0, "wave " + std::to_string(v->wave) + of + " comes up");
    }
}

void SimRunner::addWaveReport() {
    using Json = SimReport::Json;
    std::optional<WaveView> v = waveView();
    Json waves = Json::array();
    if (v) {
        for (size_t i = 0; i < v->tallies->size(); ++i) {
            Json one = Json::object();
            one["wave"] = i + 1;
            one["spawned"] = (*v->tallies)[i].spawned;
            one["killed"] = (*v->tallies)[i].killed;
            waves.push_back(std::move(one));
        }
    }
    report_.set("wave", v ? Json(v->wave) : Json(nullptr));
    report_.set("wave_count", v ? Json(v->total) : Json(nullptr));
    report_.set("waves_completed", v ? Json(v->completed) : Json(nullptr));
    report_.set("game_over", v ? Json(v->over) : Json(nullptr));
    report_.set("waves", waves);
}

} // namespace brix::app
