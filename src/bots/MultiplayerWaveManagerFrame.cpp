// The frame of the timed waves: the displays on every client, the countdown, the start of a wave,
// and on the master the spawning, the count of bots remaining and the end of each wave.
#include "bots/BotClips.h"
#include "bots/BotLinks.h"
#include "bots/MultiplayerWaveManager.h"
#include "bots/WaveHumanSpectatorManager.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Text.h"
#include "util/Audio.h"

#include <algorithm>

namespace brix {

namespace Calls = lobby::RemoteCalls;
using bots::roundHalfEven;

void MultiplayerWaveManager::setText(const ComponentRef<Text>& label, const std::string& text) {
    if (Text* t = label.get()) t->text = text;
}

int MultiplayerWaveManager::survivorsAlive() const {
    WaveHumanSpectatorManager* humans = WaveHumanSpectatorManager::instance(engine());
    if (!humans) return 0;
    int n = 0;
    for (const ObjectRef& p : humans->players)
        n += p ? 1 : 0;
    return n;
}

void MultiplayerWaveManager::displays() {
    int alive = survivorsAlive();
    if (alive != shownSurvivors_) {
        shownSurvivors_ = alive;
        setText(survivorsAliveText, bots::survivorsText(alive));
    }
    if (killsDirty_) {
        killsDirty_ = false;
        net::RoomClient* c = client();
        std::optional<int> kills =
            c ? match::intProperty(match::localProperties(*c), lobby::PlayerProps::Kills) : std::nullopt;
        setText(killsText, bots::survivalKillsText(kills ? std::to_string(*kills) : std::string()));
    }
}

void MultiplayerWaveManager::setWaveCounter() {
    // Every client counts the waves the map configures (the master's list shrinks as it plays).
    if (currentWave == shownWave_ && totalWaves() == shownTotal_) return;
    shownWave_ = currentWave;
    shownTotal_ = totalWaves();
    setText(currentWaveText, bots::waveCounterText(currentWave, totalWaves()));
}

void MultiplayerWaveManager::showAiRemaining(int remaining) {
    if (remaining == shownRemaining_) return;
    shownRemaining_ = remaining;
    setText(aiRemainingText, bots::aiRemainingText(remaining));
}

void MultiplayerWaveManager::update() {
    displays();
    net::RoomClient* c = client();
    // Nothing runs before the master's "init" (or a wave it sent) says when the waves began.
    if (!c || roundHalfEven(c->networkTime()) == 0 || !survival_ || !begun_) return;
    const bool master = c->isMasterClient();
    if (!gameOver_) {
        int64_t elapsed = roundHalfEven(c->networkTime() - lastTimeWaveEnded);
        Text* countdown = timeBetweenWavesCountdownText.get();
        if (elapsed < timeBetweenWaves) {
            int64_t left = timeBetweenWaves - elapsed;
            if (countdown && (left != shownCountdown_ || !countdown->enabled())) {
                shownCountdown_ = left;
                countdown->setEnabled(true);
                countdown->text = bots::nextWaveText(left);
            }
            if (master) {
                // No spawning during the countdown.
                setWaveCounter();
                return;
            }
        } else {
            if (countdown && countdown->enabled()) countdown->setEnabled(false);
            shownCountdown_ = -1;
            // The start opens at the first frame of the second in which the countdown ran out; on
            // the master also when a slow frame skipped that second (the wave's cap is set there).
            // A client that came in after that second missed the start: no popup or sound for it.
            if (!windowOpen_) {
                if (master || elapsed == timeBetweenWaves)
                    startWindow(master);
                else
                    windowOpen_ = true;
            }
            if (elapsed > timeBetweenWaves) firedOnce = false;
            if (master && masterWave()) return;
        }
    }
    showAiRemaining(aiRemaining);
    setWaveCounter();
}

void MultiplayerWaveManager::startWindow(bool master) {
    windowOpen_ = true;
    if (master && currentWave == 1) sendAll(Calls::Respawn, {}, false);
    setWaveCounter();
    if (Text* popupText = waveMessagePopupText.get()) {
        const Wave* w = current();
        popupText->setEnabled(true);
        popupText->text = w ? w->msg : std::string();
        startRoutine(WaitForSecondsRealtime(2.0f));
    }
    if (master) {
        sendAll(Calls::WaveStarted, {Value(int32_t(currentWave))}, true, true);
        maxAi = waveCap();
    }
    if (!firedOnce) {
        if (Audio* audio = Audio::instance(engine()))
            audio->PlaySound(startWaveSound, 1.0f, transform().position());
        firedOnce = true;
    }
}

int MultiplayerWaveManager::waveCap() const {
    net::RoomClient* c = client();
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    int players = c ? bots::roomPlayerCount(*c) : 0;
    return std::min((rmm ? rmm->maxAi : 0) * players, maxAILimit);
}

// The master's part while a wave runs; true when this frame's work ends here (the game over).
bool MultiplayerWaveManager::masterWave() {
    // A bot that went without dying (destroyed some other way) is no longer alive.
    std::erase_if(aiAlive, [](const ObjectRef& r) { return !r; });
    if (static_cast<int>(aiAlive.size()) >= maxAi) return false;
    Wave* wave = zombieWaves.empty() ? nullptr : &zombieWaves.front();
    if (wave) std::erase_if(wave->Ai, [](const WaveAi& a) { return a.numberToSpawn <= 0; });
    int remaining = (wave ? wave->toSpawn() : 0) + static_cast<int>(aiAlive.size());
    if (remaining != aiRemaining) {
        showAiRemaining(remaining);
        sendAll(Calls::SetAiRemaining, {Value(int32_t(remaining))}, true);
    }
    if (wave && !wave->Ai.empty()) {
        spawnOne(*wave);
        return false;
    }
    if (!aiAlive.empty()) return false;

    // The wave is cleared.
    if (!zombieWaves.empty()) zombieWaves.erase(zombieWaves.begin());
    if (zombieWaves.empty()) {
        sendAll(Calls::GameOver, {}, true);
        return true;
    }
    net::RoomClient* c = client();
    sendAll(Calls::SetCurrentWave,
            {Value(int32_t(currentWave + 1)), Value(double(roundHalfEven(c ? c->networkTime() : 0.0)))},
            true);
    sendAll(Calls::Respawn, {}, false, true);
    if (Audio* audio = Audio::instance(engine()))
        audio->PlaySound(startWaveSound, 1.0f, transform().position());
    return false;
}

void MultiplayerWaveManager::spawnOne(Wave& wave) {
    if (wave.spawnPoints.empty()) wave.spawnPoints = waveSpawnPoints;
    std::erase_if(wave.spawnPoints, [](const ObjectRef& p) { return !p; });
    NetBinding* net = NetBinding::of(engine());
    if (wave.spawnPoints.empty() || wave.Ai.empty() || !net) {
        if (!noSpawnLogged_) log().error("The waves have no spawn point to send their bots from");
        noSpawnLogged_ = true;
        return;
    }
    // Each point serves once before the list is filled again; the last one is drawn only alone.
    size_t point = size_t(bots::drawButLast(random(), wave.spawnPoints.size()));
    size_t kind = size_t(random().range(0, int(wave.Ai.size())));
    WaveAi& ai = wave.Ai[kind];
    GameObject* bot =
        net->spawn(ai.prefab.path, wave.spawnPoints[point]->transform().position(), Quat::identity());
    if (!bot) return; // refused: tried again next frame
    aiAlive.emplace_back(bot);
    ++aiSpawned;
    --ai.numberToSpawn;
    wave.spawnPoints.erase(wave.spawnPoints.begin() + std::ptrdiff_t(point));
    if (ai.numberToSpawn <= 0) wave.Ai.erase(wave.Ai.begin() + std::ptrdiff_t(kind));
    if (NetworkView* v = bot->getComponent<NetworkView>())
        sendAll(Calls::AiSpawned, {Value(int32_t(v->viewId))}, true);
}

void MultiplayerWaveManager::HideWavePopupMessage() {
    if (Text* popupText = waveMessagePopupText.get()) popupText->setEnabled(false);
}

Routine MultiplayerWaveManager::WaitForSecondsRealtime(float seconds) {
    for (int waited = 0; float(waited) < seconds; ++waited)
        co_await waitRealtime(1.0);
    HideWavePopupMessage();
}

} // namespace brix
