// Creation, the remote calls, the data check, the HUD texts and the hand-over of the configured
// waves.
#include "bots/m_WaveManager.h"

#include "bots/BotKinds.h"
#include "bots/BotLinks.h"
#include "bots/MultiplayerAi.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/r_GameUIController.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"
#include "util/Audio.h"

#include <algorithm>
#include <cmath>

namespace brix {

namespace Calls = lobby::RemoteCalls;
using lobby::GameModes::WaveSurvival;

// Handlers are registered under the same Calls constants that sendAll() is given, so a call
// renamed on one side no longer finds its handler. The running counters and flags are not listed
// here: they begin at their defaults in the header and are moved by the routines and the calls.
void m_WaveManager::describe(ComponentType<m_WaveManager>& t) {
    t.field("WaveList", &m_WaveManager::WaveList)
        .field("TimeBetweenWavesReset", &m_WaveManager::TimeBetweenWavesReset)
        .field("pv", &m_WaveManager::pv)
        .field("skin", &m_WaveManager::skin)
        .field("RestartTimerReset", &m_WaveManager::RestartTimerReset)
        .field("MaxCapPerScene", &m_WaveManager::MaxCapPerScene)
        .rpc(Calls::SyncSpawns, &m_WaveManager::SyncSpawns)
        .rpc(Calls::SyncWaveStart, &m_WaveManager::SyncWaveStart)
        .rpc(Calls::SyncActualDataRPC, &m_WaveManager::SyncActualDataRPC)
        .rpc(Calls::SyncRemoveAI, &m_WaveManager::SyncRemoveAI)
        .rpc(Calls::RPCSyncCompleted, &m_WaveManager::RPCSyncCompleted)
        .rpc(Calls::RPCResetMode, &m_WaveManager::RPCResetMode)
        .message("OnMasterClientSwitched", &m_WaveManager::OnMasterClientSwitched)
        .check(&m_WaveManager::checkData);
}

// Filled by start(), before the game mode is looked at, so it is set in other modes too, where the
// component then switches itself off.
m_WaveManager* m_WaveManager::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

net::RoomClient* m_WaveManager::client() const {
    return bots::inRoom(engine());
}

bool m_WaveManager::isMaster() const {
    return bots::isMasterHere(engine());
}

// Null when CurrentWave is outside WaveList, which includes an empty list; callers test the result
// before they use it.
const WaveConfig* m_WaveManager::wave() const {
    return CurrentWave >= 0 && size_t(CurrentWave) < WaveList.size() ? &WaveList[size_t(CurrentWave)]
                                                                     : nullptr;
}

// Both targets include the sender. The master relies on that: its own RPCResetMode,
// RPCSyncCompleted and SyncRemoveAI take effect only when the call comes back to it. Without a
// NetBinding nothing is sent, so none of them happens.
void m_WaveManager::sendAll(const char* method, Value::Array args, bool buffered) {
    if (NetBinding* net = NetBinding::of(engine()))
        net->rpc(&gameObject(), method, buffered ? net::RpcTarget::AllBuffered : net::RpcTarget::All,
                 std::move(args));
}

// ---------------------------------------------------------------- the data

void m_WaveManager::checkData(FieldContext& ctx) const {
    // The name is pushed only around the error, so the report points at the field and the context
    // is left as it was for the next check.
    auto fail = [&ctx](const std::string& field, const std::string& what) {
        ctx.pushName(field);
        ctx.error(what);
        ctx.popName();
    };
    if (WaveList.empty()) fail("WaveList", "the map has no wave");
    for (const auto& [field, v] : {std::pair{"TimeBetweenWavesReset", TimeBetweenWavesReset},
                                   std::pair{"RestartTimerReset", RestartTimerReset}})
        if (auto p = bots::timeProblem(field, v)) fail(field, *p);
    // The cap on living bots matters only if some wave spawns one, so it is judged after the loop.
    bool anyBots = false;
    for (size_t i = 0; i < WaveList.size(); ++i) {
        const WaveConfig& w = WaveList[i];
        // The field path counts from 0 and the message from 1: the first entry is reported at
        // "WaveList[0]" as "wave 1".
        const std::string at = "WaveList[" + std::to_string(i) + "]";
        const std::string wave = "wave " + std::to_string(i + 1);
        if (w.SpawnAmount < 0)
            fail(at + ".SpawnAmount", wave + ": a count of " + std::to_string(w.SpawnAmount) + " bots");
        if (auto p = bots::timeProblem("the pause between spawns", w.TimeBetweenSpawns))
            fail(at + ".TimeBetweenSpawns", wave + ": " + *p);
        // A wave of zero bots is accepted and its folders are not looked at. A negative count,
        // reported above, ends here as well.
        if (w.SpawnAmount <= 0) continue;
        anyBots = true;
        std::vector<std::string> folders = lobby::parseBotFolders(w.Folder);
        if (folders.empty()) fail(at + ".Folder", wave + " names no bot folder");
        for (const std::string& f : folders)
            if (bots::botTemplatesIn(engine(), lobby::botFolderResource(f)).empty())
                fail(at + ".Folder",
                     wave + ": no bot kind '" + f + "' (no bot in '" + lobby::botFolderResource(f) + "')");
    }
    if (anyBots && MaxCapPerScene <= 0)
        fail("MaxCapPerScene", "a cap of " + std::to_string(MaxCapPerScene) + " bots lets no wave spawn");
}

// ---------------------------------------------------------------- start

void m_WaveManager::findSpawnPoints() {
    // The search runs again on each SyncSpawns, on a change of master and when SpawnAI() finds the
    // list empty. Without the clear, points would be listed twice.
    SpawnPoints.clear();
    for (GameObject* o : engine().findObjectsWithTag("waveSpawn"))
        SpawnPoints.emplace_back(o);
}

void m_WaveManager::start() {
    if (!pv) pv = getComponent<NetworkView>();
    TimeBetweenWaves = TimeBetweenWavesReset;
    RestartTimer = RestartTimerReset;
    engine().local<Shared>().instance = this;
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    // Kept for the calls that arrive later: fromMaster() and OnMasterClientSwitched() read it to
    // stay out of other modes.
    waveSurvival_ = rmm && rmm->gameMode == WaveSurvival;
    if (!waveSurvival_) {
        setEnabled(false);
        return;
    }
    tallies_.assign(WaveList.size(), {});
    findSpawnPoints();
    if (isMaster()) {
        sendAll(Calls::SyncSpawns);
        startRoutine(DelayStart());
        Sync();
    }
    if (rmm->audioZombieMode) rmm->audioZombieMode->setActive(true);
}

// ---------------------------------------------------------------- each frame

void m_WaveManager::update() {
    // Only the master's clocks run here. The other clients get both timers from the states it
    // sends.
    if (!isMaster()) return;
    const float dt = time().deltaTime;
    if (IsRestarting) {
        // Stopped at zero because a negative time is refused by the receivers' check, and they
        // would then drop the whole state, not just the timer.
        RestartTimer = std::max(0.0f, RestartTimer - dt);
        return;
    }
    // Cleared means that every bot has been spawned and none is alive: with 3 of 5 spawned and all
    // 3 dead, the wave goes on. A wave of zero bots meets this as soon as Spawn() sets
    // WaveInProgress. Changing both flags at once keeps the next frame from starting a second
    // NextWave().
    if (!LoadingNextWave && CurrentAliveAmount <= 0 && CurrentSpawnAmount >= AmountToSpawn &&
        WaveInProgress) {
        // The wave is cleared.
        LoadingNextWave = true;
        WaveInProgress = false;
        startRoutine(NextWave());
    }
    if (StartTimer && LoadingNextWave && !WaveInProgress)
        TimeBetweenWaves = std::max(0.0f, TimeBetweenWaves - dt);
}

void m_WaveManager::fixedUpdate() {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    if (!rmm || rmm->gameMode != WaveSurvival) setEnabled(false);
    display();
}

// Picks the phase from the flags and packs it with the numbers on show into a Shown key. The HUD
// is written only when that key or the HUD object differs from the last time, though this runs on
// every physics step.
void m_WaveManager::display() {
    r_GameUIController* hud = r_GameUIController::instance(engine());
    if (!hud) return;
    Shown now;
    if (IsRestarting) {
        // Restarting is tested before completed because IsCompleted stays true through the restart
        // countdown. The key holds the rounded seconds: everything from 4.5 down to 3.5 gives 4,
        // so the text is written once for that second.
        now = {0, bots::roundHalfEven(RestartTimer)};
    } else if (IsCompleted) {
        now = {1};
    } else if (!LoadingNextWave && WaveInProgress) {
        now = {2, CurrentWave + 1, AmountKilled, AmountToSpawn};
    } else if (LoadingNextWave && StartTimer) {
        now = {3, bots::roundHalfEven(TimeBetweenWaves)};
    } else {
        // Between phases, such as the short wait after a countdown ends, neither pair of flags
        // fits and the last text stays up.
        return;
    }
    // The HUD is compared too, since a new one has not been given the current text yet.
    if (now == shown_ && hud == shownOn_.get()) return;
    shown_ = now;
    shownOn_ = hud;
    switch (now.phase) {
    case 0:
        hud->SetWaveStartingText(true, bots::restartingText(RestartTimer));
        break;
    case 1:
        hud->SetWaveStartingText(true, bots::kCompletedText);
        break;
    case 2:
        hud->SetWaveStartingText(false, {});
        hud->SetWaveText(CurrentWave + 1, waveCount());
        hud->SetZombiesText(AmountKilled, AmountToSpawn);
        break;
    default:
        hud->SetWaveStartingText(true, bots::startingWaveText(TimeBetweenWaves));
        break;
    }
}

// ---------------------------------------------------------------- the state

bots::WaveState m_WaveManager::state() const {
    // The values are matched by position, so they must follow the order of WaveState's members.
    // CurrentAliveAmount fills two of them, currentAlive and aliveZombies, and MaxCapPerScene
    // travels as maxPerPlayer.
    return bots::WaveState{CurrentWave,        AmountToSpawn,   CurrentSpawnAmount, CurrentAliveAmount,
                           WaveInProgress,     LoadingNextWave, AmountKilled,       RestartTimer,
                           IsRestarting,       StartTimer,      TimeBetweenWaves,   MaxCapPerScene,
                           CurrentAliveAmount, IsCompleted};
}

void m_WaveManager::Sync() {
    if (!isMaster()) return;
    const bots::WaveState s = state();
    // The order here must be that of SyncActualDataRPC's parameters.
    sendAll(Calls::SyncActualDataRPC,
            {Value(s.currentWave), Value(s.amountToSpawn), Value(s.currentSpawned), Value(s.currentAlive),
             Value(s.waveInProgress), Value(s.loadingWave), Value(s.killedAmount), Value(s.restartTimer),
             Value(s.isRestarting), Value(s.startTimer), Value(s.timeBetweenWaves), Value(s.maxPerPlayer),
             Value(s.aliveZombies), Value(s.completed)},
            true);
    // Noted here because the master leaves SyncActualDataRPC before the tally is reached there.
    noteTally();
}

void m_WaveManager::noteTally() {
    // A wave is set up while it has bots to spawn; its tally only grows.
    if (AmountToSpawn <= 0 || !wave()) return;
    // Covers a state taken before start() or RPCResetMode has sized the list; tallies already
    // there are kept.
    if (tallies_.size() < WaveList.size()) tallies_.resize(WaveList.size());
    bots::WaveTally& t = tallies_[size_t(CurrentWave)];
    t.spawned = std::max(t.spawned, CurrentSpawnAmount);
    t.killed = std::max(t.killed, AmountKilled);
}

// With three waves, the countdown after the second has CurrentWave 1 and gives 2. Once the third
// is set up, CurrentWave is 2 and the answer is still 2. In the first countdown nothing has been
// killed, which gives 0.
int m_WaveManager::wavesCompleted() const {
    if (IsCompleted || IsRestarting) return waveCount();
    if (WaveInProgress || AmountToSpawn > 0) return CurrentWave;
    // Counting down: the wave at CurrentWave is done, unless no wave of this round has run yet.
    return CurrentWave + (CurrentWave == 0 && AmountKilled == 0 ? 0 : 1);
}

// ---------------------------------------------------------------- remote calls

bool m_WaveManager::fromMaster(const RpcInfo& info, const char* call) {
    if (bots::sentByMaster(engine(), info, call)) return true;
    // A buffered state takes the place of the master's own for late joiners: the master sends
    // its state again.
    if (waveSurvival_ && isMaster() && call == std::string_view(Calls::SyncActualDataRPC))
        Sync();
    return false;
}

void m_WaveManager::SyncSpawns(const RpcInfo& info) {
    if (fromMaster(info, Calls::SyncSpawns)) findSpawnPoints();
}

void m_WaveManager::SyncWaveStart(const RpcInfo& info) {
    if (!fromMaster(info, Calls::SyncWaveStart)) return;
    if (Audio* audio = Audio::instance(engine())) audio->PlaySound(audio->WaveStart, 1.0f, Vec3::zero());
}

void m_WaveManager::SyncActualDataRPC(int32_t currentWave, int32_t amountToSpawn, int32_t currentSpawned,
                                      int32_t currentAlive, bool waveInProgress, bool loadingWave,
                                      int32_t killedAmount, float restartTimer, bool isRestarting,
                                      bool startTimer, float timeBetweenWaves, int32_t maxPerPlayer,
                                      int32_t aliveZombies, bool completed, const RpcInfo& info) {
    // The master is the source of the state and does not read its own broadcast back, as an older
    // copy could undo newer counts.
    if (!fromMaster(info, Calls::SyncActualDataRPC) || isMaster()) return;
    const bots::WaveState s{currentWave,      amountToSpawn, currentSpawned, currentAlive, waveInProgress,
                            loadingWave,      killedAmount,  restartTimer,   isRestarting, startTimer,
                            timeBetweenWaves, maxPerPlayer,  aliveZombies,   completed};
    // Checked as a whole before the first field is assigned, so a refused state leaves the
    // previous one intact.
    if (std::optional<std::string> problem = bots::waveStateProblem(s, waveCount())) {
        log().error(std::string("\"") + Calls::SyncActualDataRPC + "\" refused: " + *problem);
        return;
    }
    CurrentWave = s.currentWave;
    AmountToSpawn = s.amountToSpawn;
    CurrentSpawnAmount = s.currentSpawned;
    CurrentAliveAmount = s.aliveZombies;
    WaveInProgress = s.waveInProgress;
    LoadingNextWave = s.loadingWave;
    AmountKilled = s.killedAmount;
    RestartTimer = s.restartTimer;
    IsRestarting = s.isRestarting;
    StartTimer = s.startTimer;
    TimeBetweenWaves = s.timeBetweenWaves;
    // The cap is taken over as well, so a client that later becomes master spawns under the same
    // limit.
    MaxCapPerScene = s.maxPerPlayer;
    IsCompleted = s.completed;
    noteTally();
}

void m_WaveManager::RemoveAI() {
    sendAll(Calls::SyncRemoveAI);
}

void m_WaveManager::SyncRemoveAI(const RpcInfo& info) {
    // The call reaches everyone, but only the master counts. The others see the new numbers
    // through the Sync() below.
    if (!fromMaster(info, Calls::SyncRemoveAI) || !isMaster()) return;
    // Held at zero, since a negative count would make the other clients refuse the state.
    CurrentAliveAmount = std::max(0, CurrentAliveAmount - 1);
    ++AmountKilled;
    Sync();
}

void m_WaveManager::RPCSyncCompleted(const RpcInfo& info) {
    // The flag makes a repeated call count no second win; RPCResetMode clears it for the next
    // round.
    if (!fromMaster(info, Calls::RPCSyncCompleted) || wonThisRound_) return;
    wonThisRound_ = true;
    IsCompleted = true;
    ++completions_;
    if (Audio* audio = Audio::instance(engine())) audio->PlaySound(audio->WinSound, 1.0f, Vec3::zero());
    m_PrefsHandler::AddInt(prefs(), prefkeys::Win, 1);
    // IsCompleted has to be set by now: the countdown loop in DelayRestart() ends at once without
    // it.
    if (isMaster()) startRoutine(DelayRestart());
}

// Each client clears its own copy of the round, then SetupWave() goes on only at the master. The
// new round therefore starts without the first countdown. completions_ is kept, as it counts
// across rounds.
void m_WaveManager::RPCResetMode(const RpcInfo& info) {
    if (!fromMaster(info, Calls::RPCResetMode)) return;
    CurrentWave = AmountToSpawn = CurrentSpawnAmount = CurrentAliveAmount = AmountKilled = 0;
    LoadingNextWave = WaveInProgress = StartTimer = IsCompleted = IsRestarting = false;
    TimeBetweenWaves = TimeBetweenWavesReset;
    RestartTimer = RestartTimerReset;
    wonThisRound_ = false;
    tallies_.assign(WaveList.size(), {});
    SetupWave();
}

// ---------------------------------------------------------------- the master's hand-over

void m_WaveManager::OnMasterClientSwitched(PlayerRef /*newMaster*/) {
    if (!enabled() || !waveSurvival_) return;
    // Whatever this client ran as master before is the new master's now.
    stopAllRoutines();
    if (isMaster()) takeOver();
}

// Corrects the counts first, then sends them, then resumes the routine that fits the flags. The
// old master's routines do not carry over, so without that last step the waves would stand still.
void m_WaveManager::takeOver() {
    findSpawnPoints();
    sendAll(Calls::SyncSpawns);
    // The bots of the waves are room objects and stayed: count those still standing (a bot that
    // died here while the last master owned it is removed by this client now, and counted out
    // then).
    // A bot whose removal by the last master has reached this client is no longer the room's,
    // though its copy goes only at the end of the frame.
    int standing = 0;
    net::RoomClient* c = client();
    for (MultiplayerAi* bot : engine().findObjectsOfType<MultiplayerAi>(true)) {
        NetworkView* view = bot->getComponent<NetworkView>();
        standing += bot->accepted() && view && view->isRoomObject && !bot->removedHere() &&
                    !bot->gameObject().isDestroyed() && c && c->object(view->viewId);
    }
    if (AmountToSpawn > 0 || WaveInProgress) {
        // Afterwards killed plus standing equals spawned. With 5 spawned and 2 killed in the last
        // state, 4 standing bots make 6, so spawned is raised to 6; 2 standing bots make 4, so
        // killed is raised to 3.
        if (AmountKilled + standing > CurrentSpawnAmount)
            CurrentSpawnAmount = AmountKilled + standing;
        else
            AmountKilled = CurrentSpawnAmount - standing;
    }
    CurrentAliveAmount = standing;
    // The round's weapons came from the last master: late joiners take them from this one.
    const bool setUp = IsCompleted || IsRestarting || WaveInProgress || AmountToSpawn > 0 ||
                       CurrentWave > 0 || AmountKilled > 0;
    // In the first countdown none of these signs is present, and the weapons are left to
    // SetupWave().
    if (setUp && wave())
        if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine()))
            rmm->RecheckWaveWeapons(wave()->GunsAllowed);
    Sync();

    // Carry on in the phase the waves were in.
    if (IsRestarting) {
        // The restart countdown goes on from the RestartTimer last received. A round that is
        // completed but not yet restarting begins its five-second pause anew.
        startRoutine(DelayRestart(false));
    } else if (IsCompleted) {
        startRoutine(DelayRestart());
    } else if (LoadingNextWave && StartTimer && !WaveInProgress) {
        // CurrentWave alone cannot tell the first countdown from the one after the first wave, as
        // it is 0 in both; the kills can. NextWave() would move on to the second wave,
        // DelayStart() plays the first.
        const bool firstCountdown = CurrentWave == 0 && AmountKilled == 0 && AmountToSpawn == 0;
        startRoutine(firstCountdown ? DelayStart() : NextWave(true));
    } else if (LoadingNextWave && !StartTimer && !WaveInProgress && AmountToSpawn == 0) {
        // DelayStart(), for example, is in this state during its short wait between the end of the
        // countdown and the set-up.
        SetupWave();
    } else {
        // Spawn() goes on from CurrentSpawnAmount: with 6 of 8 already counted it sends only 2
        // more.
        startRoutine(Spawn());
    }
}

} // namespace brix
