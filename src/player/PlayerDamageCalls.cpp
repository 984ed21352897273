// PlayerDamage: the remote calls every copy receives and the deaths they lead to.
#include "bots/WaveHumanSpectatorManager.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"
#include "player/PlayerRules.h"

namespace brix {

using namespace lobby;

namespace {
std::string actorText(PlayerRef p) {
    return std::to_string(p.actor);
}
} // namespace

bool PlayerDamage::acceptDamage(const char* call, float damage) {
    if (player::isValidDamage(damage)) return true;
    log().error(std::string(call) + " on '" + gameObject().name() + "' dropped: damage " +
                std::to_string(damage) + " is not a finite number of at least 0");
    return false;
}

bool PlayerDamage::protectedNow() const {
    const PlayerNetworkController* n = network_.get();
    return n && n->IsSpawnProtected;
}

// Falls arrive here too, with the owner named as attacker, so in wave survival neither players'
// hits nor falls cost health.
void PlayerDamage::DoDamage(float damage, PlayerRef attacker, const RpcInfo& info) {
    if (attacker != info.sender) {
        log().error("DoDamage on '" + gameObject().name() + "' dropped: it names player " +
                    actorText(attacker) + " as the attacker but came from player " + actorText(info.sender));
        return;
    }
    if (!acceptDamage("DoDamage", damage)) return;
    // After a team change health may still be above 0; without the swapped_ test a late hit would
    // reach feelHit, whose stopAllRoutines would cancel the owner's waiting DestroyPlayer.
    if (protectedNow() || weKilled || swapped_) return;
    if (rmm && rmm->gameMode == GameModes::WaveSurvival) return;
    // Must come before the subtraction, because feelHit does nothing once health is 0 or less and
    // the killing hit should still be felt. It also stops all routines, so it has to precede the
    // start of DestroyPlayer.
    feelHit();
    currentHp -= damage;
    if (!player::playerHitKills(currentHp)) return;
    playerDeath(attacker);
}

void PlayerDamage::AiDoDamage(float damage, const RpcInfo& info) {
    // Bots' melee strikes on the master client; bots' bullet copies strike the "Capsule" collider,
    // which only the owner's copy carries.
    net::RoomClient* c = match::roomClient(engine());
    PlayerRef master = c ? c->masterClient() : PlayerRef{};
    // Without a room client, master is an empty reference; testing the sender's validity first
    // keeps an empty sender from matching it.
    if (!info.sender.valid() || (info.sender != master && info.sender != ownerPlayer())) {
        log().error("AiDoDamage on '" + gameObject().name() + "' dropped: player " + actorText(info.sender) +
                    " is neither the master client nor the body's owner");
        return;
    }
    if (!acceptDamage("AiDoDamage", damage)) return;
    if (protectedNow() || weKilled || swapped_) return;
    feelHit();
    currentHp -= damage;
    if (!player::botHitKills(currentHp)) return;
    botDeath();
}

void PlayerDamage::DoSwapTeams(const RpcInfo& info) {
    if (info.sender != ownerPlayer()) {
        log().error("DoSwapTeams on '" + gameObject().name() + "' dropped: player " + actorText(info.sender) +
                    " does not own the body");
        return;
    }
    // One change per body: a second one, or one for a body already dead, would show a second
    // ragdoll whose countdown spawns a second body.
    if (weKilled || swapped_) return;
    // Stays set while the removal waits, so damage and further team changes are dropped until the
    // body is gone. No death is counted on this path.
    swapped_ = true;
    GameObject* rag = spawnRagdoll();
    if (owner_) {
        if (rag) rag->sendMessage("RespawnAfter");
        startRoutine(DestroyPlayer(0.0f));
    } else if (rag) {
        rag->sendMessage("clearCamera");
    }
}

// ---------------------------------------------------------------- deaths

void PlayerDamage::playerDeath(PlayerRef attacker) {
    tellSpectatorsDied();
    hideChildren();
    GameObject* rag = spawnRagdoll();
    const PlayerRef me = localPlayer();
    if (owner_) {
        // Only the owner's ragdoll gets the respawn message, so one client brings the player back;
        // the other copies get clearCamera.
        if (rag) rag->sendMessage("RespawnAfter");
        addLocalCount(PlayerProps::Deaths);
        startRoutine(DestroyPlayer(0.2f));
        // The owner as his own attacker means a self-inflicted death such as a fall: it is
        // announced by nickname and credits no kill.
        if (attacker == me)
            if (GameObject* network = networkObject.get())
                if (net::RoomClient* c = match::roomClient(engine()))
                    network->sendMessage(LocalMessages::PlayerFellDown, Value(c->nickname()));
    } else {
        if (rag) rag->sendMessage("clearCamera");
        // Without a room client, me is an empty reference, which must not pass for the killer.
        if (me.valid() && attacker == me) killerSide();
    }
    // Drops the overshoot: 20 health minus a hit of 50 leaves -30, which becomes 0 for the
    // readout.
    currentHp = 0.0f;
    weKilled = true;
}

void PlayerDamage::killerSide() {
    if (GameObject* network = networkObject.get())
        network->sendMessage(LocalMessages::AddKillNotification, Value(gameObject().name()));
    addLocalCount(PlayerProps::Kills);
    if (net::RoomClient* c = match::roomClient(engine()))
        if (RoomMultiplayerMenu* m = rmm.get()) m->AddTeamScore(match::localTeamName(*c));
    if (rmm && rmm->gameMode == GameModes::GunGame) advanceGunGame();
}

// Like playerDeath but with no attacker, so nobody is credited. Every client also releases the
// bots that target this body on its side.
void PlayerDamage::botDeath() {
    hideChildren();
    tellSpectatorsDied();
    GameObject* rag = spawnRagdoll();
    releaseBotTargets();
    if (owner_) {
        if (rag) rag->sendMessage("RespawnAfter");
        addLocalCount(PlayerProps::Deaths);
        startRoutine(DestroyPlayer(0.2f));
    } else if (rag) {
        rag->sendMessage("clearCamera");
    }
    currentHp = 0.0f;
    weKilled = true;
}

GameObject* PlayerDamage::spawnRagdoll() {
    if (ragdoll.empty()) return nullptr;
    GameObject* rag = engine().instantiate(ragdoll.path, transform().position(), transform().rotation());
    if (rag) giveRagdollSkin(*rag);
    return rag;
}

// Player properties are written by their own client alone, so a read-then-write is exact.
void PlayerDamage::addLocalCount(const char* key) {
    net::RoomClient* c = match::roomClient(engine());
    if (!c || !c->inRoom()) return;
    // A property not set yet counts as 0, so the first call stores 1.
    int now = match::intProperty(match::localProperties(*c), key).value_or(0);
    match::setLocalProperty(*c, key, Value(int32_t(now + 1)));
}

void PlayerDamage::hideChildren() {
    // Only the children are switched off; the body object itself stays active while DestroyPlayer
    // waits on it.
    for (const auto& child : gameObject().children())
        child->setActive(false);
}

void PlayerDamage::tellSpectatorsDied() {
    if (WaveHumanSpectatorManager* m = WaveHumanSpectatorManager::instance(engine()))
        m->PlayerDied(&gameObject());
}

// Started only in the owner's branches, so a single client asks for the networked removal.
Routine PlayerDamage::DestroyPlayer(float delay) {
    co_await wait(delay);
    if (NetBinding* net = NetBinding::of(engine())) net->destroy(&gameObject());
}

} // namespace brix
