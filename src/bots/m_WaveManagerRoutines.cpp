// The master's timed routines of the configured waves (the first countdown, the spawning, the
// countdown between waves, the restart) and the set-up and spawning they run. They coordinate
// through the state flags and run only on the master client: a change of master stops them, and
// the new master starts its own (m_WaveManager::takeOver). All waits are scaled game time.
#include "bots/BotKinds.h"
#include "bots/BotLinks.h"
#include "bots/m_WaveManager.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "util/Audio.h"

namespace brix {

namespace Calls = lobby::RemoteCalls;

// Empty when CurrentWave is not in the list, in which case SpawnAI() spawns nothing.
std::vector<SplitAiFolders> m_WaveManager::SplitAI() const {
    std::vector<SplitAiFolders> out;
    if (const WaveConfig* w = wave())
        for (std::string& f : lobby::parseBotFolders(w->Folder))
            out.push_back(SplitAiFolders{std::move(f)});
    return out;
}

Routine m_WaveManager::DelayStart() {
    AmountToSpawn = 0;
    CurrentSpawnAmount = 0;
    LoadingNextWave = true;
    StartTimer = true;
    // The loop only watches and broadcasts: update() lowers TimeBetweenWaves while LoadingNextWave
    // and StartTimer are both set, so they must be set before it.
    while (TimeBetweenWaves > 0.0f && LoadingNextWave && !WaveInProgress && StartTimer && isMaster()) {
        Sync();
        co_await wait(0.1);
    }
    StartTimer = false;
    Sync();
    co_await wait(0.3);
    SetupWave();
}

// CurrentSpawnAmount is not reset here. It must be 0 on entry, as DelayStart(), NextWave() and
// RPCResetMode leave it, or the wave would come up short.
void m_WaveManager::SetupWave() {
    if (!isMaster()) return;
    const WaveConfig* w = wave();
    if (!w) {
        log().error("Wave " + std::to_string(CurrentWave + 1) + " is not one of this map's " +
                    std::to_string(waveCount()) + " waves");
        return;
    }
    if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine()))
        rmm->RecheckWaveWeapons(w->GunsAllowed);
    AmountKilled = 0;
    AmountToSpawn = w->SpawnAmount;
    sendAll(Calls::SyncWaveStart);
    startRoutine(Spawn());
    // Refilled now for the countdown after this wave; left at zero, NextWave() would skip its
    // wait.
    TimeBetweenWaves = TimeBetweenWavesReset;
    Sync();
}

Routine m_WaveManager::Spawn() {
    co_await wait(0.5);
    // Both flags change together: the loop below needs LoadingNextWave off, and update() looks for
    // a cleared wave only once WaveInProgress is on.
    LoadingNextWave = false;
    WaveInProgress = true;
    Sync();
    while (CurrentSpawnAmount < AmountToSpawn && !LoadingNextWave) {
        const WaveConfig* w = wave();
        co_await wait(w ? w->TimeBetweenSpawns : 0.0f);
        net::RoomClient* c = client();
        RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
        // The lower of the two caps holds. With maxAi 4 and MaxCapPerScene 5, one player allows 4
        // living bots and three players allow 5, not 12. Without a menu or a room the cap is 0,
        // and the loop tries again after five seconds.
        const int roomCap = (rmm ? rmm->maxAi : 0) * (c ? bots::roomPlayerCount(*c) : 0);
        if (CurrentAliveAmount < MaxCapPerScene && CurrentAliveAmount < roomCap)
            SpawnAI();
        else
            co_await wait(5.0);
    }
}

// An early return leaves the counts alone, so Spawn() tries again after its next pause.
void m_WaveManager::SpawnAI() {
    if (CurrentSpawnAmount == AmountToSpawn || !isMaster()) return;
    std::vector<SplitAiFolders> folders = SplitAI();
    if (folders.empty()) return;
    // The folder is drawn before the kind, so with even draws a bot alone in its folder comes more
    // often than one that shares its folder with others.
    const std::string folder =
        lobby::botFolderResource(folders[size_t(random().range(0, int(folders.size())))].Folder);
    const std::vector<std::string>& kinds = bots::botTemplatesIn(engine(), folder);
    if (kinds.empty()) {
        log().error("No bot templates in '" + folder + "'");
        return;
    }
    const std::string& kind = kinds[size_t(random().range(0, int(kinds.size())))];
    // Points whose object is gone are dropped before the draw, because the chosen one is
    // dereferenced.
    std::erase_if(SpawnPoints, [](const ObjectRef& p) { return !p; });
    if (SpawnPoints.empty()) findSpawnPoints();
    if (SpawnPoints.empty()) {
        log().error("This map has no object tagged \"waveSpawn\" to send the waves' bots from");
        return;
    }
    const Transform& at = SpawnPoints[size_t(random().range(0, int(SpawnPoints.size())))]->transform();
    NetBinding* net = NetBinding::of(engine());
    // A room object: it stays in the room when this master leaves, under the next one.
    if (!net || !net->spawn(folder + "/" + kind, at.position(), at.rotation(), {}, true)) return;
    // Counted only once the spawn has succeeded; a failed one would otherwise leave a bot that can
    // never die and a wave that never clears.
    ++CurrentSpawnAmount;
    ++CurrentAliveAmount;
    Sync();
}

Routine m_WaveManager::NextWave(bool resume) {
    if (!resume && isMaster())
        if (Audio* audio = Audio::instance(engine())) audio->PlaySound(audio->WaveEnd, 1.0f, Vec3::zero());
    AmountToSpawn = 0;
    CurrentSpawnAmount = 0;
    LoadingNextWave = true;
    StartTimer = true;
    // The last wave has no countdown: with 3 waves and CurrentWave 2, 2 < 2 fails and the routine
    // goes on to SyncCompleted().
    while (TimeBetweenWaves > 0.0f && LoadingNextWave && !WaveInProgress && StartTimer && isMaster() &&
           CurrentWave < waveCount() - 1) {
        Sync();
        co_await wait(0.1);
    }
    StartTimer = false;
    Sync();
    if (CurrentWave < waveCount() - 1) {
        ++CurrentWave;
        SetupWave();
    } else {
        SyncCompleted();
    }
}

void m_WaveManager::FinishedWave() {
    startRoutine(NextWave());
}

void m_WaveManager::SyncCompleted() {
    sendAll(Calls::RPCSyncCompleted);
}

// IsRestarting starts the RestartTimer clock in update(), so the pause and the countdown add up:
// with a reset value of 10 the new round comes after about 15 seconds.
Routine m_WaveManager::DelayRestart(bool waitFirst) {
    if (waitFirst) {
        co_await wait(5.0);
        IsRestarting = true;
        WaveInProgress = false;
        Sync();
    }
    while (RestartTimer > 0.1f && IsCompleted && !WaveInProgress && IsRestarting) {
        Sync();
        co_await wait(0.1);
    }
    ResetMode();
}

void m_WaveManager::ResetMode() {
    sendAll(Calls::RPCResetMode);
}

} // namespace brix
