// The timed parts of the networked bot's attacks: the melee strike with its wind-up, the
// attack's end and its cancellation when the target leaves the reach, the gun burst every
// client fires, and the hit reaction on the bot's owner.
#include "bots/BotLinks.h"
#include "bots/BotRoutines.h"
#include "bots/MultiplayerAi.h"
#include "lobby/room_properties.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"

namespace brix {

namespace {
// The target is there and within the agent's stopping distance of the bot.
bool withinReach(const ObjectRef& target, const Transform& self, const NavMeshAgent& agent) {
    return target &&
           Vec3::distance(self.position(), target->transform().position()) <= agent.stoppingDistance;
}
} // namespace

Routine MultiplayerAi::DoAttack() {
    if (!objectToAttack || isAttacking) co_return;
    isAttacking = true;
    playClip(GetClip("Attack"));
    startRoutine(ToggleAttack());
    startRoutine(Escape());
    // The delay as last drawn: ToggleAttack's request drew it again.
    co_await wait(secondsToDoAttack);

    NavMeshAgent* agent = navMeshAgent.get();
    if (!agent || !agent->isOnNavMesh()) co_return;
    if (state == AiStates::Attack && isAttacking && withinReach(objectToAttack, transform(), *agent)) {
        sendToAll(lobby::RemoteCalls::PlaySound, {Value(lobby::BotSounds::Attack)}, false);
        // The sound may have changed the scene: look again before striking.
        if (withinReach(objectToAttack, transform(), *agent)) {
            GameObject& target = *objectToAttack;
            std::optional<float> hp = bots::playerHealth(target);
            if (hp && *hp >= 0.0f) {
                // The strike reaches this client's copy of the player at once: a death there is this bot's kill.
                const bool downBefore = bots::playerDown(target);
                bots::strikePlayer(target, random().range(MinDamage, MaxDamage));
                if (!downBefore && bots::playerDown(target)) ++kills;
            }
        }
        co_return; // the attack stays in progress until ToggleAttack ends it
    }
    isAttacking = false;
}

Routine MultiplayerAi::ToggleAttack() {
    const Clip* c = GetClip("Attack");
    return bots::endAttackAfter((c ? c->length() : 0.0f) + 0.1f, &isAttacking);
}

Routine MultiplayerAi::Escape() {
    // Off the mesh nothing changes; on it the attack holds while its target stays within reach.
    auto holds = [this] {
        NavMeshAgent* agent = navMeshAgent.get();
        return !agent || !agent->isOnNavMesh() ||
               (state == AiStates::Attack && withinReach(objectToAttack, transform(), *agent));
    };
    return bots::cancelOutOfReach(secondsToDoAttack, holds, &isAttacking);
}

Routine MultiplayerAi::Ggo() {
    bots::BotGun gun = bots::gunOf(transform().root()->gameObject(), gun_);
    playClip(GetClip("Attack"));
    co_await wait(secondsToDoAttack);
    for (int i = 0; i < bulletsPerSpree; ++i) {
        bots::fire(gun, true);
        co_await wait(0.1);
    }
    const Clip* reload = GetClip("Reload");
    playClip(reload);
    co_await wait(reload ? reload->waitLength() : 0.0f);
    co_await wait(2.0);
    isAttacking = false;
}

Routine MultiplayerAi::React() {
    if (reactedOnce) co_return;
    reactedOnce = true;
    state = AiStates::nul;
    if (Animation* a = animation.get()) a->stop();
    if (NavMeshAgent* agent = navMeshAgent.get()) agent->isStopped = true;
    const Clip* react = GetClip("React");
    playClip(react);
    if (objectToAttack) transform().lookAt(objectToAttack->transform().position());
    sendToAll(lobby::RemoteCalls::PlaySound, {Value(lobby::BotSounds::React)}, false);
    co_await wait(react ? react->waitLength() : 0.0f);
    state = AiStates::Idle;
}

} // namespace brix
