// Creation, the per-frame dispatch, clips, hits and the death of the single-player bot.
#include "bots/AI.h"

#include "bots/BotLinks.h"
#include "lobby/ConnectMenu.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CharacterController.h"
#include "util/Audio.h"

namespace brix {

// Run state such as the current state, the player and secondsToDoAttack is not registered here;
// the code sets it as the bot runs.
void AI::describe(ComponentType<AI>& t) {
    t.field("floaters", &AI::floaters)
        .field("isBoss", &AI::isBoss)
        .field("soundVolume", &AI::soundVolume)
        .field("usesGuns", &AI::usesGuns)
        .field("bulletsPerSpree", &AI::bulletsPerSpree)
        .field("run", &AI::run)
        .field("distanceToWalk", &AI::distanceToWalk)
        .field("patrol", &AI::patrol)
        .field("ragdoll", &AI::ragdoll)
        .field("health", &AI::health)
        .field("damage", &AI::damage)
        .field("animation", &AI::animation)
        .field("clips", &AI::clips)
        .field("AggroRadius", &AI::AggroRadius)
        .field("distanceToNextPatrolPoint", &AI::distanceToNextPatrolPoint)
        .field("aggroSounds", &AI::aggroSounds)
        .field("attackSounds", &AI::attackSounds)
        .field("hitReactSound", &AI::hitReactSound)
        .field("walkClips", &AI::walkClips)
        .field("runClips", &AI::runClips)
        .field("attackClips", &AI::attackClips)
        .field("HeadshotReward", &AI::HeadshotReward)
        .field("KillReward", &AI::KillReward)
        .message("ApplyDamage", &AI::ApplyDamage)
        .message("Die", &AI::Die);
}

// ---------------------------------------------------------------- creation

void AI::awake() {
    if (bots::inRoom(engine())) {
        // In a room the networked bot runs this body.
        setEnabled(false);
        // Returning here skips the set-up below, so in a room this component looks up no agent and
        // draws no sounds.
        engine().destroy(this);
        return;
    }
    navMeshAgent = gameObject().getComponentInChildren<NavMeshAgent>(true);
    if (!animation) animation = gameObject().getComponentInChildren<Animation>(true);
    // One aggro and one attack sound are drawn here and used from then on. An empty list leaves
    // the sound unset, which playAt skips.
    if (!aggroSounds.empty())
        aggroSound = aggroSounds[size_t(bots::drawButLast(random(), aggroSounds.size()))];
    if (!attackSounds.empty())
        attackSound = attackSounds[size_t(bots::drawButLast(random(), attackSounds.size()))];
    // Kept because the stopping distance is put back to this value whenever the bot takes a
    // target.
    if (navMeshAgent) orignStopDist = navMeshAgent->stoppingDistance;
    if (Animation* a = animation.get()) bots::holdClips(*a, clips, walkClips, runClips, attackClips);
}

void AI::start() {
    // The lobby controller names no single-player mode of its own here ("SpTime" and "SpWave"
    // would send every bot hunting across the map): a non-patrolling bot hunts everywhere.
    if (ConnectMenu::instance(engine())) {
        if (!patrol) AggroRadius = kHuntEverywhere;
    } else {
        // Without a lobby controller every bot patrols: it keeps its own aggro radius, and
        // StartAttack plays its aggro sound at once.
        patrol = true;
    }
}

// ---------------------------------------------------------------- each frame

void AI::update() {
    if (health <= 0) return;
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    // In a match the states run only once the player is known and its object has a character
    // controller; until then each frame looks for it again below. Without a match menu they run
    // with no player at all.
    if (!rmm || (player && player->getComponent<CharacterController>())) {
        NavMeshAgent* agent = navMeshAgent.get();
        // Both state updates use the agent without testing it, so this test must come first. The
        // nul state runs neither of them, which is what holds the bot during a reaction.
        if (!agent || agent->pathPending() || !agent->isOnNavMesh()) return;
        if (state == States::Attack)
            OnUpdateAttack();
        else if (state == States::Idle)
            OnUpdateIdle();
        return;
    }
    if (GameObject* p = engine().findWithTag("Player")) player = &p->transform().root()->gameObject();
}

// ---------------------------------------------------------------- clips

const Clip* AI::GetClip(const std::string& id) {
    // The three pools also get the member that goes with the choice: secondsToDoAttack, walkClip
    // or runClip. The state updates read the walking speed from those members, so they must
    // cross-fade first. Other ids are looked up in the general list.
    const Clip* c = nullptr;
    if (id == "Attack")
        c = bots::drawAttack(random(), attackClips, secondsToDoAttack);
    else if (id == "Walk")
        c = bots::chooseWalk(random(), walkClips, walkClip);
    else if (id == "Run")
        c = bots::chooseWalk(random(), runClips, runClip);
    else
        c = bots::findClip(clips, id);
    if (!c) log().error("Bot '" + gameObject().name() + "' has no clip for '" + id + "'");
    return c;
}

void AI::CrossFade(const std::string& clipName) {
    const Clip* c = GetClip(clipName);
    Animation* a = animation.get();
    if (!c || !a || !c->animationClip) return;
    // Wrap mode and speed are set before the fade, so the clip starts with the values of its
    // record.
    if (AnimationState* s = a->state(c->animationClip->name)) {
        s->wrapMode = c->wrapMode;
        s->speed = c->speed;
    }
    a->crossFade(c->animationClip->name);
}

void AI::playAt(const AudioClipRef& clip) {
    if (!clip) return;
    if (Audio* audio = Audio::instance(engine())) audio->PlaySound(clip, soundVolume, transform().position());
}

// ---------------------------------------------------------------- hits and death

void AI::ApplyDamage(int32_t /*dmg*/) {
    // A bot without a target takes the player at any distance, with no test of sight.
    if (!objectToAttack) {
        // The player whose weapon it was (this client's only player).
        GameObject* p = player.get();
        if (!p)
            if (GameObject* tagged = engine().findWithTag("Player"))
                p = &tagged->transform().root()->gameObject();
        objectToAttack = p;
        state = States::Attack;
        StartAttack();
        if (navMeshAgent) navMeshAgent->stoppingDistance = orignStopDist;
    }
    if (health <= 0) return;
    // This replaces the attack state set above, so no state update interferes with the reaction.
    // WaitForReact leads back through Idle, and the attack goes on once the idle search sees the
    // player within the aggro radius.
    state = States::nul;
    if (Animation* a = animation.get()) a->stop();
    if (navMeshAgent) navMeshAgent->isStopped = true;
    CrossFade("React");
    if (player) transform().lookAt(player->transform().position());
    playAt(hitReactSound);
    reactedOnce = true;
    startRoutine(WaitForReact());
}

Routine AI::WaitForReact() {
    const Clip* react = GetClip("React");
    // A missing clip gives a wait of zero, so the bot still leaves the nul state and its agent
    // moves again.
    co_await wait(react ? react->waitLength() : 0.0f);
    state = States::Idle;
    if (navMeshAgent) navMeshAgent->isStopped = false;
}

void AI::Die() {
    startRoutine(DeathRoutine());
}

Routine AI::DeathRoutine() {
    // Skin, place, corpse template and engine are all held in locals before the bot is destroyed,
    // because nothing may be read from this component afterwards. Without a template the bot goes
    // and leaves no corpse.
    int skin = bots::skinOf(gameObject());
    co_await endOfFrame();
    Vec3 pos = transform().position();
    Quat rot = transform().rotation();
    TemplateRef corpse = ragdoll;
    Engine& e = engine();
    e.destroy(&gameObject());
    if (corpse.empty()) co_return;
    if (GameObject* body = e.instantiate(corpse.path, pos, rot)) bots::dressCorpse(*body, skin);
}

} // namespace brix
