// The timed waves of a "Survival" room: after a countdown each wave sends its configured bots
// against the players, a limited number alive at a time; when a wave is cleared the players'
// bodies are made anew (Respawn) and the next countdown starts; when the last wave is cleared
// the game is over. It sits in every map scene beside the network object, on a replicated scene
// object of its own; in every other mode it turns itself off on creation but stays the scene's
// wave manager, whose alive list the match manager's bot population and the bots' deaths use.
//
// The master client decides and spawns; every client shows the countdown, the wave, the bots
// remaining, the survivors and its own kills from what the master sends. Times are the room
// service's network time in whole seconds (halves to even). The state calls ("init",
// "SetCurrentWave", "SetAiRemaining", ...) count only when the master client sent them, and their
// values are checked; a client that becomes master aligns its list with the current wave and
// starts that wave again (its alive list starts empty).
//
// Frame: update runs the displays everywhere and, on the master, the countdowns, the spawning and
// the wave's end. Creation, the calls and the hand-over are in MultiplayerWaveManager.cpp, the
// frame and the spawning in MultiplayerWaveManagerFrame.cpp.
#pragma once

#include "bots/Wave.h"
#include "bots/WaveRules.h"
#include "platform/core/ComponentType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brix {

class Text;
class RoomMultiplayerMenu;
namespace net {
class RoomClient;
}

class MultiplayerWaveManager : public Component {
public:
    std::vector<ObjectRef> waveSpawnPoints; // shared by all waves
    AudioClipRef WaveMultiplayerWinSound;
    int timeBetweenWaves = 10; // countdown before each wave, whole seconds
    ComponentRef<Text> timeBetweenWavesCountdownText, waveMessagePopupText;
    int maxAi = 1;                  // bots alive at a time in the current wave
    std::vector<ObjectRef> aiAlive; // living bots spawned by this client
    // On the master the finished waves are removed from the front (the current wave is the
    // first); elsewhere the list keeps every wave and the current one is currentWave - 1.
    std::vector<Wave> zombieWaves;
    std::vector<Wave> BackUpListZombie; // the configured waves, for Reset
    AudioClipRef startWaveSound, endWaveSound;
    int aiSpawned = 0;
    int currentWave = 1; // 1-based
    double lastTimeWaveEnded = 0.0;
    int aiRemaining = 0; // as the master broadcast it
    ComponentRef<Text> currentWaveText, aiRemainingText, survivorsAliveText, spectatorsText, killsText;
    bool firedOnce = false;
    int maxAILimit = 25;
    float t = 0.0f;  // carried on the scene object; nothing reads it
    ObjectRef popup; // carried on the scene object; nothing reads it

    struct Shared {
        ComponentRef<MultiplayerWaveManager> instance;
    };
    static MultiplayerWaveManager* instance(Engine& e);

    void awake() override;
    void update() override;

    // Remote calls (on this manager's replicated object), from the master client.
    void SetMaxAi(int32_t max, const RpcInfo& info);
    void init(double t, const RpcInfo& info);
    void SetCurrentWave(int32_t i, double time, const RpcInfo& info);
    void SetAiRemaining(int32_t i, const RpcInfo& info);
    void WaveStarted(int32_t i, const RpcInfo& info);
    void Respawn(const RpcInfo& info);
    void GameOver(const RpcInfo& info);
    void AiSpawned(int32_t id, const RpcInfo& info);

    // The waves from the start again (the master only: it sends "init").
    void Reset();
    void HideWavePopupMessage();
    // Waits whole real-time seconds until `seconds` have passed, then hides the popup.
    Routine WaitForSecondsRealtime(float seconds);
    void OnMasterClientSwitched(PlayerRef newMaster);
    void OnPlayerPropertiesUpdate();
    void OnRoomPropertiesUpdate();
    // A bot died on this client (every client runs each death once): counted for the current wave.
    void BotDied();

    // What the game shows and a match runner reads.
    int totalWaves() const { return static_cast<int>(BackUpListZombie.size()); }
    // The wave being played or counted down to, from 1.
    int waveNumber() const { return currentWave; }
    bool isGameOver() const { return gameOver_; }
    // Waves cleared so far: every wave before the current one, all of them once the game is over.
    int wavesCompleted() const { return gameOver_ ? totalWaves() : currentWave - 1; }
    // Per wave (index currentWave - 1): the bots this client saw spawned and die.
    const std::vector<bots::WaveTally>& tallies() const { return tallies_; }
    // The wave the master runs now (its list's first entry), or elsewhere entry currentWave - 1;
    // nullptr when there is none.
    const Wave* current() const;

    // The wave data as a whole: at least one wave, each kind a bot template with a count that is
    // not negative, and spawn points to send them from.
    void checkData(FieldContext& ctx) const;

    static void describe(ComponentType<MultiplayerWaveManager>& t);

private:
    net::RoomClient* client() const;
    bool isMaster() const;
    void readMode(); // whether the room's "GameMode" is "Survival"
    // The master's form of the list: the waves from the current one on.
    void alignForMaster();
    // Sends this master's wave state again (buffered), so late joiners get it from this master.
    void resendState();
    // The call counts only from the master client; anything else is logged and dropped.
    bool fromMaster(const RpcInfo& info, const char* call);
    void sendAll(const char* method, Value::Array args, bool buffered, bool viaServer = false);
    void sendInit();
    Routine StartUp();
    void displays();
    void startWindow(bool master);
    bool masterWave();
    // Bots alive at once in a wave: the room's bots for each player, up to maxAILimit.
    int waveCap() const;
    void spawnOne(Wave& wave);
    void setWaveCounter();
    void showAiRemaining(int remaining);
    int survivorsAlive() const;
    bots::WaveTally& tally();
    static void setText(const ComponentRef<Text>& label, const std::string& text);

    bool survival_ = false;
    bool masterForm_ = false; // zombieWaves starts at the current wave (this client ran the waves)
    bool begun_ = false;      // an "init" or a wave from the master said when the waves began
    bool gameOver_ = false;
    bool windowOpen_ = false; // the master's actions of the start window ran for this wave
    bool killsDirty_ = true;
    bool noSpawnLogged_ = false;
    // What the labels were last written with: each is rewritten when its value changes.
    int shownSurvivors_ = -1, shownRemaining_ = -1, shownWave_ = -1, shownTotal_ = -1;
    int64_t shownCountdown_ = -1;
    std::vector<bots::WaveTally> tallies_;
};

} // namespace brix
