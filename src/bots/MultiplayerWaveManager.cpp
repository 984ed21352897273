// Creation, the remote calls, the data check and the hand-over of the timed waves.
#include "bots/MultiplayerWaveManager.h"

#include "bots/BotKinds.h"
#include "bots/BotLinks.h"
#include "bots/WaveHumanSpectatorManager.h"
#include "bots/WaveZombieSpectatorManager.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Text.h"
#include "util/Audio.h"

namespace brix {

namespace Calls = lobby::RemoteCalls;
using bots::roundHalfEven;

// Binds the template's field names and the names of remote calls and messages to members. A remote
// call arrives by name, so a new one has to be added here as well as declared.
void MultiplayerWaveManager::describe(ComponentType<MultiplayerWaveManager>& t) {
    t.field("waveSpawnPoints", &MultiplayerWaveManager::waveSpawnPoints)
        .field("WaveMultiplayerWinSound", &MultiplayerWaveManager::WaveMultiplayerWinSound)
        .field("timeBetweenWaves", &MultiplayerWaveManager::timeBetweenWaves)
        .field("timeBetweenWavesCountdownText", &MultiplayerWaveManager::timeBetweenWavesCountdownText)
        .field("waveMessagePopupText", &MultiplayerWaveManager::waveMessagePopupText)
        .field("maxAi", &MultiplayerWaveManager::maxAi)
        .field("zombieWaves", &MultiplayerWaveManager::zombieWaves)
        .field("startWaveSound", &MultiplayerWaveManager::startWaveSound)
        .field("endWaveSound", &MultiplayerWaveManager::endWaveSound)
        .field("currentWaveText", &MultiplayerWaveManager::currentWaveText)
        .field("aiRemainingText", &MultiplayerWaveManager::aiRemainingText)
        .field("survivorsAliveText", &MultiplayerWaveManager::survivorsAliveText)
        .field("spectatorsText", &MultiplayerWaveManager::spectatorsText)
        .field("killsText", &MultiplayerWaveManager::killsText)
        .field("maxAILimit", &MultiplayerWaveManager::maxAILimit)
        .field("popup", &MultiplayerWaveManager::popup)
        .rpc(Calls::SetMaxAi, &MultiplayerWaveManager::SetMaxAi)
        .rpc(Calls::init, &MultiplayerWaveManager::init)
        .rpc(Calls::SetCurrentWave, &MultiplayerWaveManager::SetCurrentWave)
        .rpc(Calls::SetAiRemaining, &MultiplayerWaveManager::SetAiRemaining)
        .rpc(Calls::WaveStarted, &MultiplayerWaveManager::WaveStarted)
        .rpc(Calls::Respawn, &MultiplayerWaveManager::Respawn)
        .rpc(Calls::GameOver, &MultiplayerWaveManager::GameOver)
        .rpc(Calls::AiSpawned, &MultiplayerWaveManager::AiSpawned)
        .message("OnMasterClientSwitched", &MultiplayerWaveManager::OnMasterClientSwitched)
        .message("OnPlayerPropertiesUpdate", &MultiplayerWaveManager::OnPlayerPropertiesUpdate)
        .message("OnRoomPropertiesUpdate", &MultiplayerWaveManager::OnRoomPropertiesUpdate)
        .check(&MultiplayerWaveManager::checkData);
}

// Null until awake has run on this engine. Awake registers the object before it looks at the mode,
// so the instance can also be one that is disabled because the room plays something else.
MultiplayerWaveManager* MultiplayerWaveManager::instance(Engine& e) {
    return e.local<Shared>().instance.get();
}

net::RoomClient* MultiplayerWaveManager::client() const {
    return bots::inRoom(engine());
}

bool MultiplayerWaveManager::isMaster() const {
    return bots::isMasterHere(engine());
}

// A room without the mode property, or no room at all, gives false: an empty optional never equals
// the survival name.
void MultiplayerWaveManager::readMode() {
    net::RoomClient* c = client();
    survival_ = c && match::stringProperty(c->room()->properties(), lobby::RoomProps::GameMode) ==
                         std::optional<std::string_view>(lobby::GameModes::Survival);
}

// ---------------------------------------------------------------- the data

void MultiplayerWaveManager::checkData(FieldContext& ctx) const {
    // Every problem is reported and none ends the check, so one pass lists them all. Each pushName
    // needs its popName, or later errors would carry the wrong field path.
    if (zombieWaves.empty()) {
        ctx.pushName("zombieWaves");
        ctx.error("the map has no wave");
        ctx.popName();
    }
    if (waveSpawnPoints.empty()) {
        ctx.pushName("waveSpawnPoints");
        ctx.error("the waves have no spawn point");
        ctx.popName();
    }
    if (timeBetweenWaves < 0) {
        ctx.pushName("timeBetweenWaves");
        ctx.error("a countdown of " + std::to_string(timeBetweenWaves) + " seconds");
        ctx.popName();
    }
    for (size_t w = 0; w < zombieWaves.size(); ++w) {
        // Messages count waves from 1, as currentWave does, while the field path keeps the list
        // index: the first wave is "wave 1" at zombieWaves[0].
        const std::string wave = "wave " + std::to_string(w + 1);
        for (size_t k = 0; k < zombieWaves[w].Ai.size(); ++k) {
            const WaveAi& a = zombieWaves[w].Ai[k];
            const std::string at = "zombieWaves[" + std::to_string(w) + "].Ai[" + std::to_string(k) + "]";
            ctx.pushName(at + ".prefab");
            if (a.prefab.empty() || !bots::isBotTemplate(engine(), a.prefab.path))
                ctx.error(wave + ": '" + a.prefab.path + "' is no bot kind");
            ctx.popName();
            ctx.pushName(at + ".numberToSpawn");
            // Zero is accepted; only a negative count is an error.
            if (a.numberToSpawn < 0)
                ctx.error(wave + ": a count of " + std::to_string(a.numberToSpawn) + " bots");
            ctx.popName();
        }
    }
}

// ---------------------------------------------------------------- creation

void MultiplayerWaveManager::awake() {
    engine().local<Shared>().instance = this;
    net::RoomClient* c = client();
    if (c && c->isMasterClient()) {
        RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
        // Sent before the mode is tested, so the limit goes out in other modes too. The menu's
        // limit goes before this component's own field, which serves only when there is no menu.
        sendAll(Calls::SetMaxAi, {Value(int32_t(rmm ? rmm->maxAi : maxAi))}, true, true);
    }
    readMode();
    if (!survival_) {
        setEnabled(false);
        return;
    }
    // The backup has to be taken before the next loop overwrites the spawn points. Reset and the
    // master hand-over rebuild zombieWaves from it, because the master's list does not keep the
    // finished waves.
    for (const Wave& w : zombieWaves)
        BackUpListZombie.emplace_back(w.msg, w.Ai, w.sound, w.spawnPoints);
    for (Wave& w : zombieWaves)
        w.spawnPoints = waveSpawnPoints;
    // Tells how zombieWaves is to be read: in the master's form the current wave is at the front,
    // otherwise the list is whole and indexed by currentWave.
    masterForm_ = c && c->isMasterClient();
    tallies_.assign(BackUpListZombie.size(), {});
    startRoutine(StartUp());
}

Routine MultiplayerWaveManager::StartUp() {
    // The network time reads 0 until the first exchange with the service.
    for (net::RoomClient* c = client(); !c || roundHalfEven(c->networkTime()) == 0; c = client())
        co_await wait(1.0);
    // The room's properties may have changed during the wait, so the mode is read again before
    // anything starts.
    readMode();
    if (!survival_) {
        setEnabled(false);
        co_return;
    }
    // Asked now and not taken from awake, since the master may have changed during the wait. The
    // other clients start when the init call reaches them.
    if (isMaster()) sendInit();
}

// The start time is rounded to whole seconds, with halves going to the even number: 12.5 gives 12
// and 13.5 gives 14. The call is buffered so that players who join later receive it.
void MultiplayerWaveManager::sendInit() {
    if (net::RoomClient* c = client())
        sendAll(Calls::init, {Value(double(roundHalfEven(c->networkTime())))}, true);
}

// Only the master rebuilds its list here; the wave number, start time and tallies go back through
// init, which reaches every client, this one included.
void MultiplayerWaveManager::Reset() {
    if (!isMaster()) return;
    zombieWaves.clear();
    for (const Wave& w : BackUpListZombie)
        zombieWaves.emplace_back(w.msg, w.Ai, w.sound, w.spawnPoints);
    masterForm_ = true;
    aiSpawned = 0;
    sendInit();
}

void MultiplayerWaveManager::sendAll(const char* method, Value::Array args, bool buffered, bool viaServer) {
    NetBinding* net = NetBinding::of(engine());
    if (!net) return;
    using net::RpcTarget;
    // The ViaServer targets bring the call back to the sender through the service, in the same
    // order as for everyone else; the plain ones run it on the sender directly. Buffered ones are
    // also kept for later joiners.
    RpcTarget target = viaServer ? (buffered ? RpcTarget::AllBufferedViaServer : RpcTarget::AllViaServer)
                                 : (buffered ? RpcTarget::AllBuffered : RpcTarget::All);
    net->rpc(&gameObject(), method, target, std::move(args));
}

// ---------------------------------------------------------------- remote calls

bool MultiplayerWaveManager::fromMaster(const RpcInfo& info, const char* call) {
    // Each remote call of this class asks this first and drops the call on false. A refusal can
    // also make this client send, but only when it is the survival master.
    if (bots::sentByMaster(engine(), info, call)) return true;
    // A buffered state call takes the place of the master's own for late joiners: the master
    // sends its state again.
    if (survival_ && isMaster()) resendState();
    return false;
}

namespace {
// True means the caller must return; an empty problem passes. Callers put it after fromMaster in
// an or-expression, so values from a wrong sender are not examined.
bool refuse(Log& log, const char* call, const std::optional<std::string>& problem) {
    if (!problem) return false;
    log.error(std::string("\"") + call + "\" refused: " + *problem);
    return true;
}
} // namespace

void MultiplayerWaveManager::SetMaxAi(int32_t max, const RpcInfo& info) {
    if (!fromMaster(info, Calls::SetMaxAi) || refuse(log(), Calls::SetMaxAi, bots::countProblem("bots", max)))
        return;
    maxAi = max;
    if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine())) rmm->maxAi = max;
}

// Serves the first start and every Reset alike. Clearing gameOver_ lets deaths be counted and a
// later GameOver act again, and the tallies return to one empty entry per wave.
void MultiplayerWaveManager::init(double time, const RpcInfo& info) {
    if (!fromMaster(info, Calls::init) || refuse(log(), Calls::init, bots::timeProblem("start", time)))
        return;
    currentWave = 1;
    lastTimeWaveEnded = time;
    begun_ = true;
    gameOver_ = false;
    windowOpen_ = false;
    tallies_.assign(BackUpListZombie.size(), {});
}

void MultiplayerWaveManager::SetCurrentWave(int32_t i, double time, const RpcInfo& info) {
    if (!fromMaster(info, Calls::SetCurrentWave) ||
        refuse(log(), Calls::SetCurrentWave, bots::timeProblem("wave start", time)))
        return;
    // Waves run from 1 to totalWaves(): on a map with 5, both 0 and 6 are refused. The refuse call
    // here only writes the log, since its problem text is always present.
    if (i < 1 || i > totalWaves()) {
        refuse(log(), Calls::SetCurrentWave,
               "wave " + std::to_string(i) + " is not one of this map's " + std::to_string(totalWaves()));
        return;
    }
    // The same values again (a master sending its state anew) change nothing.
    if (begun_ && i == currentWave && time == lastTimeWaveEnded) return;
    // Also set here, so a client that has not acted on an init call still begins with the wave the
    // master names.
    begun_ = true;
    currentWave = i;
    lastTimeWaveEnded = time;
    windowOpen_ = false;
}

void MultiplayerWaveManager::SetAiRemaining(int32_t i, const RpcInfo& info) {
    if (!fromMaster(info, Calls::SetAiRemaining) ||
        refuse(log(), Calls::SetAiRemaining, bots::countProblem("bots remaining", i)))
        return;
    aiRemaining = i;
}

// The number sent is not read. The sound is that of the wave this client holds as current, so the
// wave change has to arrive before this call.
void MultiplayerWaveManager::WaveStarted(int32_t /*i*/, const RpcInfo& info) {
    if (!fromMaster(info, Calls::WaveStarted)) return;
    const Wave* w = current();
    AudioSource* source = getComponent<AudioSource>();
    if (!w || !w->sound || !source) return;
    source->clip = w->sound;
    source->play();
}

void MultiplayerWaveManager::Respawn(const RpcInfo& info) {
    if (!fromMaster(info, Calls::Respawn)) return;
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    // Playerfind keeps a player from being spawned a second time. The others all join the first
    // team, and the menu's object is told of it only after the spawn.
    if (!rmm || rmm->Playerfind) return;
    const std::string team = rmm->team_1.teamName;
    rmm->SpawnPlayer(team);
    rmm->gameObject().sendMessage(lobby::LocalMessages::PlayerJoinedTeam, Value(team));
}

void MultiplayerWaveManager::GameOver(const RpcInfo& info) {
    // The master repeats this call whenever it sends its state again, so the flag keeps the win
    // sound from playing twice.
    if (!fromMaster(info, Calls::GameOver) || gameOver_) return;
    gameOver_ = true;
    if (AudioSource* source = getComponent<AudioSource>()) source->stop();
    if (Audio* audio = Audio::instance(engine()))
        audio->PlaySound(WaveMultiplayerWinSound, 1.0f, transform().position());
}

void MultiplayerWaveManager::AiSpawned(int32_t id, const RpcInfo& info) {
    if (!fromMaster(info, Calls::AiSpawned)) return;
    // Only the bots still here: a late joiner hears the spawns of waves long gone as well.
    if (!NetworkView::find(engine(), id)) return;
    // The registry learns of the bot in every mode; only the timed waves count it, under the wave
    // that is current when the call arrives.
    if (WaveZombieSpectatorManager* registry = WaveZombieSpectatorManager::instance(engine()))
        registry->ZombieSpawned(id);
    if (survival_) ++tally().spawned;
}

// Reached from the bot's death on each client, so every client keeps its own count and no call is
// sent for it.
void MultiplayerWaveManager::BotDied() {
    if (enabled() && survival_ && !gameOver_) ++tally().killed;
}

bots::WaveTally& MultiplayerWaveManager::tally() {
    if (tallies_.empty()) tallies_.resize(1);
    // Clamped so that an odd wave number still finds an entry: with 5 tallies, wave 0 uses index 0
    // and wave 9 uses index 4. The resize above keeps the upper bound from falling to -1.
    size_t at = size_t(std::clamp(currentWave - 1, 0, int(tallies_.size()) - 1));
    return tallies_[at];
}

const Wave* MultiplayerWaveManager::current() const {
    if (masterForm_) return zombieWaves.empty() ? nullptr : &zombieWaves.front();
    // For wave 0 the subtraction wraps to a huge index, which is harmless because currentWave >= 1
    // is tested before the index is used. A wave past the end gives nullptr.
    size_t at = size_t(currentWave - 1);
    return currentWave >= 1 && at < zombieWaves.size() ? &zombieWaves[at] : nullptr;
}

void MultiplayerWaveManager::OnPlayerPropertiesUpdate() {
    killsDirty_ = true;
}

// Only the flag is refreshed; a mode change does not enable or disable the component here.
void MultiplayerWaveManager::OnRoomPropertiesUpdate() {
    readMode();
}

// ---------------------------------------------------------------- the master's hand-over

void MultiplayerWaveManager::alignForMaster() {
    // The master's list starts at the current wave; the waves before it are done.
    zombieWaves.clear();
    // At wave 3 of 5 the copy starts at index 2, so the list holds waves 3, 4 and 5. The max keeps
    // a wave number of 0 from giving a negative start.
    for (size_t w = size_t(std::max(currentWave - 1, 0)); w < BackUpListZombie.size(); ++w)
        zombieWaves.emplace_back(BackUpListZombie[w].msg, BackUpListZombie[w].Ai, BackUpListZombie[w].sound,
                                 waveSpawnPoints);
    masterForm_ = true;
}

void MultiplayerWaveManager::OnMasterClientSwitched(PlayerRef /*newMaster*/) {
    if (!enabled() || !survival_) return;
    if (!isMaster()) {
        // Another client runs the waves now: keep every wave, the current one at its number.
        if (masterForm_) {
            // A former master's list lacks the waves already done, so indexing it by currentWave
            // would pick the wrong one. A list that was never shortened is left alone.
            zombieWaves.clear();
            for (const Wave& w : BackUpListZombie)
                zombieWaves.emplace_back(w.msg, w.Ai, w.sound, waveSpawnPoints);
            masterForm_ = false;
        }
        return;
    }
    // A finished game is not restarted by a new master; the end is only repeated for those who
    // join later.
    if (gameOver_) {
        resendState();
        return;
    }
    // The bots of the master that left went with it: the current wave starts again in full, after
    // a whole countdown, unless a lone survivor is left to carry on.
    aiAlive.clear();
    // The list must take the master's form before the wave goes on, because current() reads its
    // front from here on.
    alignForMaster();
    WaveHumanSpectatorManager* humans = WaveHumanSpectatorManager::instance(engine());
    net::RoomClient* c = client();
    // With none or several alive the current wave gets a fresh start time; with exactly one it
    // keeps the old one. Without a room or a registry it also goes on unchanged.
    if (c && humans && survivorsAlive() != 1)
        sendAll(Calls::SetCurrentWave,
                {Value(int32_t(currentWave)), Value(double(roundHalfEven(c->networkTime())))}, true);
    else
        maxAi = waveCap(); // the wave goes on, with this master's room
    resendState();
}

// Depends on the receiving side accepting repeats: SetCurrentWave compares the time for exact
// equality, so the stored value is sent and not a new reading of the clock, which would restart
// the countdown.
void MultiplayerWaveManager::resendState() {
    // What a late joiner needs, from this master: the wave with its start, the bots remaining,
    // and the end when it came. Values as they are, so nothing changes for the clients that have
    // them already. (The room's bots at once come with the room itself.)
    sendAll(Calls::SetCurrentWave, {Value(int32_t(currentWave)), Value(lastTimeWaveEnded)}, true);
    sendAll(Calls::SetAiRemaining, {Value(int32_t(aiRemaining))}, true);
    if (gameOver_) sendAll(Calls::GameOver, {}, true);
}

} // namespace brix
