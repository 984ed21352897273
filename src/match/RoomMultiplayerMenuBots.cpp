// The match manager's bot population: the master client keeps the room stocked with bots in
// every mode that has no wave manager of its own, one more each frame while the living bots
// are fewer than the mode's target, and a bot's death starts its replacement at once. The first
// bots of a match are placed at once; every later one, a replacement included, waits hidden
// for its delay. Outside "Wave Survival" the master also switches the configured wave manager
// off on every client.
#include "bots/BotKinds.h"
#include "bots/MultiplayerAi.h"
#include "bots/MultiplayerWaveManager.h"
#include "bots/WaveZombieSpectatorManager.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"

namespace brix {

using namespace lobby;

void RoomMultiplayerMenu::describeBots(ComponentType<RoomMultiplayerMenu>& t) {
    t.rpc(RemoteCalls::AiSpawned, &RoomMultiplayerMenu::AiSpawned)
        .rpc(RemoteCalls::DisableWave, &RoomMultiplayerMenu::DisableWave);
}

std::vector<ObjectRef>& RoomMultiplayerMenu::aliveList() {
    // The wave-survival manager registers itself even where it then turns itself off.
    if (MultiplayerWaveManager* waves = MultiplayerWaveManager::instance(engine())) return waves->aiAlive;
    return aiAlive;
}

namespace {
int activePlayers(const net::RoomClient& c) {
    int n = 0;
    if (const net::ClientRoom* room = c.room())
        for (const net::RoomMember& m : room->members())
            n += m.inactive ? 0 : 1;
    return n;
}
} // namespace

int RoomMultiplayerMenu::botTarget() const {
    if (roomMode_ != GameModes::YouVsBots) return maxAi;
    net::RoomClient* c = client();
    int perPlayers = maxAi * (c ? activePlayers(*c) : 0);
    return limitAiInYouVsBots < perPlayers ? limitAiInYouVsBots : perPlayers;
}

// ---------------------------------------------------------------- on creation (master)

void RoomMultiplayerMenu::HandleMaster() {
    if (gameMode != GameModes::WaveSurvival) DisableWaveManager();
}

void RoomMultiplayerMenu::DisableWaveManager() {
    if (NetBinding* net = NetBinding::of(engine()))
        net->rpc(&gameObject(), RemoteCalls::DisableWave, net::RpcTarget::AllBuffered);
}

void RoomMultiplayerMenu::DisableWave(const RpcInfo& info) {
    net::RoomClient* c = client();
    if (!c || !c->room() || info.sender != c->masterClient()) {
        log().error("\"DisableWave\" from player " + std::to_string(info.sender.actor) +
                    ", who is not the master client: ignored");
        return;
    }
    if (Component* waves = gameObject().getComponent("m_WaveManager")) waves->setEnabled(false);
}

// ---------------------------------------------------------------- each frame (master)

void RoomMultiplayerMenu::PopulateBots() {
    net::RoomClient* c = client();
    if (isLeaving || roundEnded || !c || !c->inRoom() || !c->isMasterClient()) return;
    readTables();
    if (roomMode_ == GameModes::Survival) return;
    if (roomMode_ != GameModes::YouVsBots && gameMode == GameModes::WaveSurvival) return;
    // Go lists its bot before it first waits, so this adds at most one bot a frame.
    if (static_cast<int>(aliveList().size()) < botTarget()) RespawnAI(float(timeBetweenAiSpawns));
}

void RoomMultiplayerMenu::RespawnAI(float time) {
    startRoutine(Go(time));
}

std::vector<std::string> RoomMultiplayerMenu::SplitAIs(const std::string& s) {
    std::vector<std::string> folders = parseBotFolders(s);
    for (std::string& f : folders)
        f = botFolderResource(f);
    return folders;
}

std::string RoomMultiplayerMenu::pickBotResource(size_t poolIndex) {
    if (!offlineRoom_) {
        if (poolIndex >= aiPool.size()) {
            log().error("No bot templates in this map's pool");
            return {};
        }
        return aiPool[poolIndex].path;
    }
    net::RoomClient* c = client();
    const net::ClientRoom* room = c ? c->room() : nullptr;
    std::vector<std::string> folders =
        SplitAIs(room ? std::string(match::stringProperty(room->properties(), RoomProps::AIAllowed).value_or(""))
                      : std::string());
    if (folders.empty()) {
        log().error("This mission allows no bot folder");
        return {};
    }
    const std::string& folder = folders[size_t(random().range(0, int(folders.size())))];
    const std::vector<std::string>& names = bots::botTemplatesIn(engine(), folder);
    if (names.empty()) {
        log().error("No bot templates in '" + folder + "'");
        return {};
    }
    return folder + "/" + names[size_t(random().range(0, int(names.size())))];
}

Routine RoomMultiplayerMenu::Go(float delay) {
    int point = random().range(0, int(AISpawnPoints.size()));
    size_t pool = size_t(random().range(0, int(aiPool.size())));
    if (AISpawnPoints.empty()) {
        log().error("[SERVER] NO SPAWNS FOUND");
        co_return;
    }
    NetBinding* net = NetBinding::of(engine());
    std::string resource = pickBotResource(pool);
    if (!net || resource.empty()) co_return;
    const ObjectRef& spawn = AISpawnPoints[size_t(point)];
    Vec3 at = spawn ? spawn->transform().position() : Vec3::zero();
    Quat facing = spawn ? spawn->transform().rotation() : Quat::identity();
    ObjectRef bot = net->spawn(resource, at, facing);
    if (!bot) co_return;
    // Hidden here until it is placed.
    bot->setActive(false);
    aliveList().push_back(bot);

    if (gameMode != GameModes::WaveSurvival || roomMode_ == GameModes::YouVsBots) {
        bool vsBots = roomMode_ == GameModes::YouVsBots;
        const std::vector<ObjectRef>& team2 = team_2.spawnPoints;
        ObjectRef place = spawn;
        if (vsBots)
            place = team2.empty() ? ObjectRef() : team2[size_t(bots::drawButLast(random(), team2.size()))];
        if (aiSpawned >= (vsBots ? botTarget() : maxAi)) co_await wait(delay);
        if (bot && place)
            bot->transform().setPositionAndRotation(place->transform().position(),
                                                    place->transform().rotation());
    }

    if (!bot) co_return;
    bot->setActive(true);
    ++aiSpawned;
    if (NetworkView* v = bot->getComponent<NetworkView>())
        net->rpc(&gameObject(), RemoteCalls::AiSpawned, net::RpcTarget::AllBuffered,
                 {Value(int32_t(v->viewId))});
}

void RoomMultiplayerMenu::AiSpawned(int32_t id, const RpcInfo& info) {
    net::RoomClient* c = client();
    if (!c || !c->room() || info.sender != c->masterClient()) {
        log().error("\"AiSpawned\" from player " + std::to_string(info.sender.actor) +
                    ", who is not the master client: ignored");
        return;
    }
    if (WaveZombieSpectatorManager* bots = WaveZombieSpectatorManager::instance(engine()))
        bots->ZombieSpawned(id);
}

} // namespace brix
