// The configured waves of a "Wave Survival" room: a fixed list of waves (WaveConfig), each
// spawning its number of bots drawn from named folders under "WaveAI/", a few at a time, with a
// countdown between waves; after the last wave every player counts a win and the room starts
// again from the first wave. It sits on the network object beside the match manager and sends
// its calls on that object's replicated view. Outside "Wave Survival" it is switched off (the
// match manager's "DisableWave", and it turns itself off on its first physics step there).
//
// The master client runs the waves and broadcasts their whole state ("SyncActualDataRPC",
// buffered, the newest one kept for late joiners); the other clients only show it. Its bots are
// room objects: they stay when the master leaves, and the client that becomes master counts the
// bots still standing and carries on from where the waves were. Every wave call counts only when
// the master client sent it, and a state is checked before it is taken.
//
// Frame: update runs the master's countdown clock, fixedUpdate the HUD texts on every client.
// Creation, the calls, the display and the hand-over are in m_WaveManager.cpp, the timed
// routines and the spawning in m_WaveManagerRoutines.cpp.
#pragma once

#include "bots/WaveConfig.h"
#include "bots/WaveRules.h"
#include "platform/core/ComponentType.h"
#include "platform/ui/GuiSkin.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brix {

class NetworkView;
class r_GameUIController;
namespace net {
class RoomClient;
}

class m_WaveManager : public Component {
public:
    std::vector<WaveConfig> WaveList;
    std::vector<ObjectRef> SpawnPoints; // every scene object tagged "waveSpawn"
    int CurrentWave = 0;                // index into WaveList
    int AmountToSpawn = 0;
    int CurrentSpawnAmount = 0;
    int CurrentAliveAmount = 0;
    bool LoadingNextWave = false;
    bool WaveInProgress = false;
    float TimeBetweenWaves = 10.0f;
    float TimeBetweenWavesReset = 10.0f;
    int AmountKilled = 0;
    ComponentRef<NetworkView> pv;
    bool StartTimer = false;
    bool IsCompleted = false;
    GuiSkin skin; // carried on the scene object; nothing reads it
    float RestartTimer = 10.0f;
    float RestartTimerReset = 10.0f;
    bool IsRestarting = false;
    int MaxCapPerScene = 5;

    struct Shared {
        ComponentRef<m_WaveManager> instance;
    };
    static m_WaveManager* instance(Engine& e);

    void start() override;
    void update() override;
    void fixedUpdate() override;

    // Remote calls, from the master client.
    void SyncSpawns(const RpcInfo& info);
    void SyncWaveStart(const RpcInfo& info);
    void SyncActualDataRPC(int32_t currentWave, int32_t amountToSpawn, int32_t currentSpawned,
                           int32_t currentAlive, bool waveInProgress, bool loadingWave, int32_t killedAmount,
                           float restartTimer, bool isRestarting, bool startTimer, float timeBetweenWaves,
                           int32_t maxPerPlayer, int32_t aliveZombies, bool completed, const RpcInfo& info);
    void SyncRemoveAI(const RpcInfo& info);
    void RPCSyncCompleted(const RpcInfo& info);
    void RPCResetMode(const RpcInfo& info);
    void OnMasterClientSwitched(PlayerRef newMaster);

    // A wave bot died on its owner (the master): counted out of the wave.
    void RemoveAI();
    // Sends the whole wave state to every client (the master only).
    void Sync();
    // The current wave's folders, empty names left out.
    std::vector<SplitAiFolders> SplitAI() const;
    void SetupWave();
    void SpawnAI();
    void SyncCompleted();
    void ResetMode();
    void FinishedWave();

    Routine DelayStart();
    Routine Spawn();
    // `resume`: a new master carries on a countdown the last one began (no end-of-wave sound).
    Routine NextWave(bool resume = false);
    // `waitFirst` = false: the restart countdown is under way already.
    Routine DelayRestart(bool waitFirst = true);

    // What the game shows and a match runner reads, on every client.
    int waveCount() const { return static_cast<int>(WaveList.size()); }
    // The wave being played or counted down to, from 1.
    int waveNumber() const { return CurrentWave + 1; }
    // Every wave of this round is cleared (until the restart begins the first one again).
    bool isGameOver() const { return IsCompleted; }
    // The waves cleared in this round of waves.
    int wavesCompleted() const;
    // Times every wave was cleared to the end, as this client saw it (one win each).
    int completions() const { return completions_; }
    // Per wave of this round (by index): bots spawned and killed, from the state the master sent.
    const std::vector<bots::WaveTally>& tallies() const { return tallies_; }
    bots::WaveState state() const;

    // The wave data as a whole: at least one wave; no negative count or time; each wave's
    // folders hold bots.
    void checkData(FieldContext& ctx) const;

    static void describe(ComponentType<m_WaveManager>& t);

private:
    net::RoomClient* client() const;
    bool isMaster() const;
    bool fromMaster(const RpcInfo& info, const char* call);
    void sendAll(const char* method, Value::Array args = {}, bool buffered = false);
    void display();
    void findSpawnPoints();
    void noteTally();
    // The client that became master carries on from the state the last master sent.
    void takeOver();
    const WaveConfig* wave() const;

    bool waveSurvival_ = false;
    bool wonThisRound_ = false; // the win of this round of waves is counted here
    int completions_ = 0;
    // What the HUD texts show now, and on which HUD: written again only when it changes.
    struct Shown {
        int phase = -1;
        int64_t a = -1, b = -1, c = -1;
        bool operator==(const Shown&) const = default;
    } shown_;
    ComponentRef<r_GameUIController> shownOn_;
    std::vector<bots::WaveTally> tallies_;
};

} // namespace brix
