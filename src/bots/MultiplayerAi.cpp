// Creation, the per-frame dispatch, the clip requests and the sounds of the networked bot.
#include "bots/MultiplayerAi.h"

#include "bots/BotLinks.h"
#include "bots/BotMotion.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"
#include "util/Audio.h"

namespace brix {

namespace Calls = lobby::RemoteCalls;
namespace Sounds = lobby::BotSounds;

// Ties field names in the template data and remote call names to members. The calls use the same
// shared constants that sendToAll is given, so sender and receiver agree on them. Values worked
// out at run time, such as defaultSpeed and the chosen walk clip, are not listed.
void MultiplayerAi::describe(ComponentType<MultiplayerAi>& t) {
    t.field("patrols", &MultiplayerAi::patrols)
        .field("usesGuns", &MultiplayerAi::usesGuns)
        .field("health", &MultiplayerAi::health)
        .field("isBoss", &MultiplayerAi::isBoss)
        .field("ragdoll", &MultiplayerAi::ragdoll)
        .field("MinDamage", &MultiplayerAi::MinDamage)
        .field("MaxDamage", &MultiplayerAi::MaxDamage)
        .field("enemyAiKillXpReward", &MultiplayerAi::enemyAiKillXpReward)
        .field("killMoneyReward", &MultiplayerAi::killMoneyReward)
        .field("killXpReward", &MultiplayerAi::killXpReward)
        .field("killHeadshotMoneyReward", &MultiplayerAi::killHeadshotMoneyReward)
        .field("killHeadshotXpReward", &MultiplayerAi::killHeadshotXpReward)
        .field("run", &MultiplayerAi::run)
        .field("runSpeed", &MultiplayerAi::runSpeed)
        .field("distanceToWalk", &MultiplayerAi::distanceToWalk)
        .field("distanceToNextPatrolPoint", &MultiplayerAi::distanceToNextPatrolPoint)
        .field("animation", &MultiplayerAi::animation)
        .field("clips", &MultiplayerAi::clips)
        .field("walkClips", &MultiplayerAi::walkClips)
        .field("attackClips", &MultiplayerAi::attackClips)
        .field("soundVolume", &MultiplayerAi::soundVolume)
        .field("aggroSoundDistance", &MultiplayerAi::aggroSoundDistance)
        .field("hitReactSound", &MultiplayerAi::hitReactSound)
        .field("attackSounds", &MultiplayerAi::attackSounds)
        .field("aggroSounds", &MultiplayerAi::aggroSounds)
        .field("floaters", &MultiplayerAi::floaters)
        .field("bulletsPerSpree", &MultiplayerAi::bulletsPerSpree)
        .rpc(Calls::SetAttackSound, &MultiplayerAi::SetAttackSound)
        .rpc(Calls::SetAggroSound, &MultiplayerAi::SetAggroSound)
        .rpc(Calls::PlaySound, &MultiplayerAi::PlaySound)
        .rpc(Calls::GGO, &MultiplayerAi::GGO)
        .rpc(Calls::ApplyDamage, &MultiplayerAi::ApplyDamage)
        .rpc(Calls::ChangeGun, &MultiplayerAi::ChangeGun)
        .stream(&MultiplayerAi::OnPhotonSerializeView);
}

// ---------------------------------------------------------------- creation

void MultiplayerAi::findAnimation() {
    // An animation player named by the template is kept; the search only fills an empty reference.
    if (!animation) animation = gameObject().getComponentInChildren<Animation>(true);
}

// The order matters: the room test and the spawner test come first, and a bot that fails either
// returns before it reads its agent or sends a call.
void MultiplayerAi::awake() {
    net::RoomClient* c = bots::inRoom(engine());
    if (!c) {
        // Outside a room the single-player bot runs this body.
        setEnabled(false);
        // Only this component is removed; the object stays for the single-player bot.
        engine().destroy(this);
        return;
    }
    view_ = gameObject().getComponent<NetworkView>();
    const net::ClientRoom* room = c->room();
    // Room objects skip the creator test. A bot without a network view passes too, but ownedHere
    // is then false, so it never decides for itself.
    if (view_ && !view_->isRoomObject && view_->creatorActor != room->master().actor) {
        // Only the master client spawns bots: a copy another client claims to have spawned is
        // put away here and never acts.
        accepted_ = false;
        log().error("Bot '" + gameObject().name() + "' spawned by player " +
                    std::to_string(view_->creatorActor) + ", who is not the master client: ignored");
        gameObject().setActive(false);
        return;
    }
    navMeshAgent = getComponent<NavMeshAgent>();
    if (navMeshAgent) {
        // The template's own speed and stopping distance, read before anything changes them. The
        // first walk clip drawn in GetClip replaces defaultSpeed.
        defaultSpeed = navMeshAgent->speed;
        orignStopDist = navMeshAgent->stoppingDistance;
    }
    findAnimation();
    // This has to follow findAnimation, which may only now have filled `animation`.
    if (Animation* a = animation.get()) bots::holdClips(*a, clips, walkClips, attackClips);
    if (c->isMasterClient()) {
        // The master alone draws, so that all clients get the same index rather than one of their
        // own. For an empty pool the index does not matter, because chooseSound returns before
        // using it.
        int a = bots::drawButLast(random(), attackSounds.size());
        int b = bots::drawButLast(random(), aggroSounds.size());
        sendToAll(Calls::SetAttackSound, {Value(int32_t(a))}, true);
        sendToAll(Calls::SetAggroSound, {Value(int32_t(b))}, true);
    }
}

void MultiplayerAi::start() {
    findAnimation();
}

bool MultiplayerAi::ownedHere() const {
    return view_ && view_->isMine();
}

// Gate for the remote calls handled here: it passes only calls from the client that controls the
// bot, and only on an accepted copy.
bool MultiplayerAi::fromController(const RpcInfo& info) const {
    net::RoomClient* c = bots::inRoom(engine());
    if (!c || !view_ || !bots::sentByController(*c, *view_, info)) {
        // A copy put away in awake refuses its calls silently, since its spawn was already logged
        // there.
        if (accepted_)
            log().error("Bot call on '" + gameObject().name() + "' from player " +
                        std::to_string(info.sender.actor) + ", who does not control it: ignored");
        return false;
    }
    return accepted_;
}

// Buffered sending is for choices that must also reach clients joining later, such as the sound
// indexes. Without a network binding nothing is sent.
void MultiplayerAi::sendToAll(const char* method, Value::Array args, bool buffered) {
    if (NetBinding* net = NetBinding::of(engine()))
        net->rpc(&gameObject(), method, buffered ? net::RpcTarget::AllBuffered : net::RpcTarget::All,
                 std::move(args));
}

// ---------------------------------------------------------------- each frame

void MultiplayerAi::update() {
    if (!accepted_) return;
    net::RoomClient* c = bots::inRoom(engine());
    if (!c || !c->isConnected() || bots::roomPlayerCount(*c) == 0) return;
    if (RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine()); rmm && rmm->isLeaving) return;
    // The master decides for the bots it controls; every other copy follows the stream.
    if (!c->isMasterClient() || !ownedHere()) {
        interpolate();
        return;
    }
    // A bot already marked dead does not go through Die again, even though its health stays at 0.
    if (health <= 0.0f && !IsDead) Die(LastHitter);
    // A room bot that died here while the last master owned it is this client's to remove now.
    if (IsDead) removeAsOwner();
    NavMeshAgent* agent = navMeshAgent.get();
    // Health and IsDead are tested here because the death steps above do not return. A bot that is
    // off the mesh keeps its state and just does not act this frame.
    if (health <= 0.0f || IsDead || !agent || !agent->isOnNavMesh()) return;
    // One handler runs per frame, so a state set inside a handler is acted on in the next frame.
    switch (state) {
    case AiStates::Attack:
        OnUpdateAttack();
        break;
    case AiStates::Idle:
        OnUpdateIdle();
        break;
    case AiStates::nul:
        break;
    }
}

// ---------------------------------------------------------------- clips

const Clip* MultiplayerAi::GetClip(const std::string& id) {
    // An empty attack pool returns nullptr without the log line below, and secondsToDoAttack keeps
    // its earlier value.
    if (id == "Attack") return bots::drawAttack(random(), attackClips, secondsToDoAttack);
    if (id == "Walk") {
        // Read before chooseWalk fills walkClip, since afterwards a first draw would look like a
        // kept one.
        bool had = walkClip.has_value();
        const WalkClip* w = bots::chooseWalk(random(), walkClips, walkClip);
        // Only the first draw sets the speed: with an agent speed of 3.5 and a drawn clip of 1.2,
        // defaultSpeed becomes 1.2 and later walk requests leave it alone.
        if (w && !had) defaultSpeed = w->walkSpeed;
        if (w) return w;
    } else if (const Clip* c = bots::findClip(clips, id)) {
        return c;
    }
    // Reached by an unknown id and by "Walk" with an empty pool.
    log().error("Bot '" + gameObject().name() + "' has no clip for '" + id + "'");
    return nullptr;
}

// Takes null, so a result of GetClip can be passed straight in; a missing record, player or clip
// leaves the current animation running.
void MultiplayerAi::playClip(const Clip* c) {
    Animation* a = animation.get();
    if (!c || !a || !c->animationClip) return;
    a->clip = c->animationClip;
    a->play(c->animationClip->name);
}

Vec3 MultiplayerAi::RandomPointOnNavMesh(Engine& engine, Vec3 center, float range) {
    return bots::randomPointOnNavMesh(engine, center, range);
}

// ---------------------------------------------------------------- sounds

void MultiplayerAi::chooseSound(int32_t i, const std::vector<AudioClipRef>& pool, AudioClipRef& out) {
    // An empty pool leaves `out` as it was.
    if (pool.empty()) return;
    // An index outside the pool is replaced by a local draw, so it never reads past the end. With
    // 3 sounds, index 2 is used as sent, while 3 or -1 draws 0 or 1. The sign is tested first
    // because -1 cast to size_t would be a huge number.
    size_t at =
        i >= 0 && size_t(i) < pool.size() ? size_t(i) : size_t(bots::drawButLast(random(), pool.size()));
    out = pool[at];
}

void MultiplayerAi::SetAttackSound(int32_t i, const RpcInfo& info) {
    if (fromController(info)) chooseSound(i, attackSounds, attackSound);
}

void MultiplayerAi::SetAggroSound(int32_t i, const RpcInfo& info) {
    if (fromController(info)) chooseSound(i, aggroSounds, aggroSound);
}

// The name picks one of three clips held by this copy, so the call carries no clip itself. An
// unknown name plays nothing.
void MultiplayerAi::PlaySound(const std::string& sound, const RpcInfo& info) {
    if (sound.empty() || !fromController(info)) return;
    const AudioClipRef* clip = sound == Sounds::Attack  ? &attackSound
                               : sound == Sounds::React ? &hitReactSound
                               : sound == Sounds::Aggro ? &aggroSound
                                                        : nullptr;
    // The attack and aggro clips can still be empty if their index has not arrived or their pool
    // has no entries.
    if (!clip || !*clip) return;
    if (Audio* audio = Audio::instance(engine()))
        audio->PlaySound(*clip, soundVolume, transform().position());
}

// The sender is checked once, before the routine starts, and the routine is not told who called.
void MultiplayerAi::GGO(const RpcInfo& info) {
    if (fromController(info)) startRoutine(Ggo());
}

} // namespace brix
