// The single-player bot's two state updates and its timed attacks. Its strikes deal no damage
// (a sound); its bursts go through the weapon sync of its gun.
#include "bots/AI.h"
#include "bots/BotLinks.h"
#include "bots/BotMotion.h"
#include "bots/BotRoutines.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/PhysicsSystem.h"

namespace brix {

namespace {
// The chase sound is not doubled: a source already holding it within this distance keeps it.
constexpr float kAggroSoundSpacing = 10.0f;

// The agent halts at its stopping point (a hair short of it), never inside it: there the target
// is within reach.
constexpr float kReachSlack = 0.01f;
// With a stopping distance of 2, a remaining distance of 2.005 counts as reached and 2.02 does
// not.
bool withinReach(const NavMeshAgent& agent) {
    return agent.remainingDistance() <= agent.stoppingDistance + kReachSlack;
}

// The tag is read from the root, so a hit on any child part of the player counts.
bool rootTaggedPlayer(const GameObject& o) {
    const Transform* r = const_cast<GameObject&>(o).transform().root();
    return r && r->gameObject().compareTag("Player");
}
} // namespace

// The ammo display names no mode of its own: its mode reads as 0, so the idle search and the
// check that the target is still the player always apply.

void AI::OnUpdateIdle() {
    NavMeshAgent& agent = *navMeshAgent;
    Transform& self = transform();
    bots::faceSteeringTarget(self, agent, time().deltaTime);
    if (agent.remainingDistance() > agent.stoppingDistance) {
        CrossFade(run ? "Run" : "Walk");
        const std::optional<WalkClip>& c = run ? runClip : walkClip;
        // The cross-fade above has just chosen this clip, so the agent's speed matches the steps
        // shown. With no clip chosen the speed stays as it was.
        if (c) agent.speed = c->walkSpeed;
    } else {
        // The next point is drawn around where the bot stands now, not around its starting place,
        // so its patrol can drift across the map.
        agent.setDestination(
            bots::randomPointOnNavMesh(engine(), self.position(), float(distanceToNextPatrolPoint)));
    }
    if (!RoomMultiplayerMenu::instance(engine()) || !player) return;
    Vec3 pos = self.position();
    Vec3 target = player->transform().position();
    // The cheap distance test comes before the line test. A line that meets nothing counts as not
    // seen, and so does one that first meets an object without the player's tag.
    if (Vec3::distance(pos, target) > float(AggroRadius)) return;
    RaycastHit hit;
    if (!PhysicsSystem::of(engine()).linecast(pos, target, &hit) || !hit.gameObject()->compareTag("Player"))
        return;
    state = States::Attack;
    objectToAttack = player;
    StartAttack();
    agent.stoppingDistance = orignStopDist;
}

void AI::playAggro() {
    Vec3 pos = transform().position();
    for (AudioSource* src : engine().findObjectsOfType<AudioSource>())
        if (src->isActiveAndEnabled() && src->clip == aggroSound &&
            Vec3::distance(src->transform().position(), pos) < kAggroSoundSpacing)
            return;
    playAt(aggroSound);
}

void AI::StartAttack() {
    NavMeshAgent* agent = navMeshAgent.get();
    if (agent && objectToAttack) {
        agent->setDestination(objectToAttack->transform().position());
        agent->isStopped = false;
    }
    // A patrolling bot sounds off as it takes its target; the others wait until OnUpdateAttack
    // finds them close.
    if (patrol) playAggro();
}

void AI::OnUpdateAttack() {
    NavMeshAgent& agent = *navMeshAgent;
    Transform& self = transform();
    bots::faceSteeringTarget(self, agent, time().deltaTime);
    if (!objectToAttack || !objectToAttack->compareTag("Player")) {
        // The target must be cleared, because ApplyDamage picks a new one only when none is held.
        objectToAttack.reset();
        state = States::Idle;
        return;
    }
    Vec3 targetPos = objectToAttack->transform().position();
    if (targetPos != self.position()) {
        // The flag limits this to a single time, since the test is met in frame after frame of a
        // chase.
        if (!patrol && agent.remainingDistance() <= 10.0f && !once) {
            once = true;
            playAggro();
        }
        agent.setDestination(targetPos);
        agent.isStopped = false;
    }
    // A new destination may still be waiting for its path, and until that is ready the remaining
    // distance says nothing about reach.
    if (agent.pathPending()) return;
    float remaining = agent.remainingDistance();
    if (!withinReach(agent)) {
        agent.isStopped = false;
        // With distanceToWalk at 10, a running bot 15 away runs and one 8 away walks. The choice
        // is made anew each frame.
        bool running = run && remaining > distanceToWalk;
        CrossFade(running ? "Run" : "Walk");
        const std::optional<WalkClip>& c = running ? runClip : walkClip;
        if (c) agent.speed = c->walkSpeed;
        return;
    }
    if (usesGuns) {
        self.lookAt(targetPos);
        bots::BotGun gun = bots::gunOf(gameObject(), gun_);
        Transform* muzzle = gun ? gun.firePoint() : nullptr;
        RaycastHit hit;
        // The first thing in front of the muzzle must belong to the player, within the stopping
        // distance plus 1: a bot that stops at 8 checks 9 units. Without a muzzle an armed bot
        // starts no burst.
        if (!muzzle ||
            !PhysicsSystem::of(engine()).raycast(muzzle->position(), muzzle->forward(), hit,
                                                 agent.stoppingDistance + 1.0f) ||
            !rootTaggedPlayer(*hit.gameObject()))
            return;
    }
    agent.isStopped = true;
    if (objectToAttack && !isAttacking) startRoutine(DoAttack());
}

// ---------------------------------------------------------------- timed attacks

Routine AI::DoAttack() {
    if (!objectToAttack || isAttacking) co_return;
    isAttacking = true;
    // This also draws the attack and its secondsToDoAttack, so it must come before the wait and
    // before Escape, which both use that time.
    CrossFade("Attack");
    if (usesGuns) {
        startRoutine(Fire());
        co_return;
    }
    // A melee strike shares isAttacking between three routines: ToggleAttack and Escape are handed
    // its address, and the wait below plays the sound only if it is still set, the state is still
    // Attack and the target is in reach.
    startRoutine(ToggleAttack());
    startRoutine(Escape());
    co_await wait(secondsToDoAttack);
    NavMeshAgent* agent = navMeshAgent.get();
    if (!agent || !agent->isOnNavMesh()) co_return;
    if (state == States::Attack && withinReach(*agent) && isAttacking)
        playAt(attackSound);
    else
        isAttacking = false;
}

Routine AI::Fire() {
    // Three bullets leave at about 0, 0.1 and 0.2 seconds. With a reload clip of 1.5 seconds the
    // bot is free again after about 3.8 seconds (0.3, 1.5 and 2), as isAttacking bars a new burst
    // until the end.
    for (int i = 0; i < bulletsPerSpree; ++i) {
        bots::fire(bots::gunOf(gameObject(), gun_), false);
        co_await wait(0.1);
    }
    CrossFade("Reload");
    const Clip* reload = GetClip("Reload");
    co_await wait(reload ? reload->waitLength() : 0.0f);
    co_await wait(2.0);
    isAttacking = false;
}

Routine AI::ToggleAttack() {
    const Clip* c = GetClip("Attack");
    // The flag's end is set 0.1 seconds past the clip: a clip of 1.2 seconds gives 1.3.
    return bots::endAttackAfter((c ? c->length() : 0.0f) + 0.1f, &isAttacking);
}

Routine AI::Escape() {
    auto holds = [this] {
        NavMeshAgent* agent = navMeshAgent.get();
        // Without an agent on the mesh no distance can be measured, so the attack counts as
        // holding and is not cancelled for reach.
        return !agent || !agent->isOnNavMesh() ||
               (state == States::Attack && objectToAttack && withinReach(*agent));
    };
    return bots::cancelOutOfReach(secondsToDoAttack, holds, &isAttacking);
}

} // namespace brix
