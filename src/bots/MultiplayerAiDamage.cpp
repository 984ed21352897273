// Damage to the networked bot, its death on every client, the kill credit on the killer's
// client, and the state stream with the interpolation of the copies that do not run the bot.
//
// Damage travels through the room service to every client, the shooter's own included, so
// every copy lowers its health by the same calls in the same order: the call that kills is the
// same everywhere, and so is the killer credited, even when two players' shots land in one
// frame. Until its own damage comes back, the shooter's weapons judge their hits by the health
// those shots leave (healthAfterOwnShots), so a second pellet of a lethal shot kills nothing.
#include "bots/BotLinks.h"
#include "bots/MultiplayerAi.h"
#include "bots/MultiplayerWaveManager.h"
#include "bots/WaveZombieSpectatorManager.h"
#include "bots/m_WaveManager.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Image.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

#include <algorithm>

namespace brix {

namespace Calls = lobby::RemoteCalls;

namespace {
PlayerRef localPlayer(Engine& e) {
    net::RoomClient* c = bots::inRoom(e);
    return c ? c->localPlayer() : PlayerRef{};
}
} // namespace

// ---------------------------------------------------------------- damage

void MultiplayerAi::DamageAI(float damage, PlayerRef player) {
    if (!accepted_) return;
    NetBinding* net = NetBinding::of(engine());
    if (net && net->rpc(&gameObject(), Calls::ApplyDamage, net::RpcTarget::AllBufferedViaServer,
                        {Value(damage), Value(player)}))
        pendingOwnDamage_ += damage;
    if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine()); rmm && rmm->HitMarker)
        rmm->HitMarker->gameObject().setActive(true);
}

void MultiplayerAi::ApplyDamage(float dmg, PlayerRef player, const RpcInfo& info) {
    if (!accepted_) return;
    if (player != info.sender) {
        log().error("Damage to bot '" + gameObject().name() + "' sent by player " +
                    std::to_string(info.sender.actor) + " in the name of player " +
                    std::to_string(player.actor) + ": ignored");
        return;
    }
    if (player == localPlayer(engine())) pendingOwnDamage_ = std::max(0.0f, pendingOwnDamage_ - dmg);
    // A hit that lands after the death changes nothing: the killer stays the last hitter, whom
    // every client's death asks to advance.
    if (IsDead) return;
    health -= dmg;
    LastHitter = player;
    // A bot that would also survive a second hit of this size shows it (once).
    if (health > 0.0f && ownedHere() && health - dmg > 0.0f) startRoutine(React());
    if (health <= 0.0f) Die(player);
}

// ---------------------------------------------------------------- death

void MultiplayerAi::Die(PlayerRef player) {
    if (IsDead) return;
    IsDead = true;
    Engine& e = engine();
    PlayerRef local = localPlayer(e);

    ApplyNetworkScore(LastHitter.valid() ? LastHitter : player);
    if (player.valid() && player == local) {
        PrefsStore& store = prefs();
        m_PrefsHandler::AddInt(store, prefkeys::Kills, 1);
        m_PrefsHandler::AddInt(store, prefkeys::XP, enemyAiKillXpReward);
        m_PrefsHandler::AddInt(store, prefkeys::KillsBot, 1);
    }
    NetBinding* net = NetBinding::of(e);
    // Sent while the bot still exists everywhere: once its owner has removed it, a call on it
    // reaches nobody.
    if (LastHitter.valid() && net) net->rpc(&gameObject(), Calls::ChangeGun, LastHitter);

    if (MultiplayerWaveManager* waves = MultiplayerWaveManager::instance(e)) waves->BotDied();
    removeAsOwner();
}

void MultiplayerAi::removeAsOwner() {
    Engine& e = engine();
    NetBinding* net = NetBinding::of(e);
    if (removed_ || !ownedHere() || !net) return;
    removed_ = true;
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(e);
    GameObject& root = transform().root()->gameObject();
    if (!rmm || rmm->gameMode != lobby::GameModes::WaveSurvival) {
        if (WaveZombieSpectatorManager* bots = WaveZombieSpectatorManager::instance(e))
            bots->ZombieDied(&root);
        if (rmm) {
            std::erase(rmm->aliveList(), ObjectRef(&root));
            // The timed waves send their own bots; every other mode refills its population.
            if (rmm->gameMode != lobby::GameModes::Survival) rmm->RespawnAI(0.0f);
        }
    } else if (m_WaveManager* waves = m_WaveManager::instance(e)) {
        waves->RemoveAI();
    }
    int skin = bots::skinOf(gameObject());
    Vec3 pos = transform().position();
    Quat rot = transform().rotation();
    net->destroy(&gameObject());
    if (ragdoll.empty()) return;
    if (GameObject* corpse = net->spawn(ragdoll.path, pos, rot)) bots::dressCorpse(*corpse, skin);
}

void MultiplayerAi::ApplyNetworkScore(PlayerRef player) {
    Engine& e = engine();
    net::RoomClient* c = bots::inRoom(e);
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(e);
    if (!c || !rmm || !player.valid() || player != c->localPlayer()) return;
    // A team that matches none of the three adds nothing.
    rmm->AddTeamScore(match::localTeamName(*c));
}

void MultiplayerAi::ChangeGun(const RpcInfo& info) {
    // Every client that sees the death asks the killer to advance; a request for a bot that is
    // not dead here, or that this player did not kill, is nobody's death.
    if (!accepted_ || !IsDead || LastHitter != localPlayer(engine())) {
        log().error("Gun advance for bot '" + gameObject().name() + "' from player " +
                    std::to_string(info.sender.actor) + " without its death here: ignored");
        return;
    }
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    if (rmm && rmm->gameMode == lobby::GameModes::GunGame) bots::advanceGunGame(engine());
}

// ---------------------------------------------------------------- replication

void MultiplayerAi::OnPhotonSerializeView(StateStream& stream) {
    if (!accepted_) return;
    findAnimation();
    Animation* a = animation.get();
    if (stream.isWriting()) {
        stream.sendNext(Value(transform().position()));
        stream.sendNext(Value(transform().rotation()));
        stream.sendNext(Value(a && a->clip ? a->clip->name : std::string()));
        return;
    }
    Vec3 p;
    if (stream.receive(p)) {
        if (realPosition == kNothingReceived) transform().setPosition(p);
        realPosition = p;
    }
    Quat r;
    if (stream.receive(r)) transform().setRotation(r);
    std::string clip;
    if (stream.receive(clip) && !clip.empty() && a) {
        if (AnimationClipRef c = a->getClip(clip)) {
            a->clip = c;
            a->play(clip);
        }
    }
}

void MultiplayerAi::interpolate() {
    NavMeshAgent* agent = navMeshAgent.get();
    if (realPosition != kNothingReceived) {
        float speed = agent ? agent->speed : 0.0f;
        Vec3 pos = transform().position();
        transform().setPosition(Vec3::lerp(pos, realPosition, mathf::clamp01(time().deltaTime * speed)));
    }
    if (agent && !agent->enabled()) agent->setEnabled(true);
}

} // namespace brix
