// The master client's two state updates of the networked bot: wandering and looking for a
// target, and chasing and attacking it (melee strike or gun burst), with the retarget pass.
#include "bots/BotLinks.h"
#include "bots/BotMotion.h"
#include "bots/BotScan.h"
#include "bots/MultiplayerAi.h"
#include "bots/WaveHumanSpectatorManager.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"

namespace brix {

namespace {

// Hands out the registry's own list by reference, or a shared empty one when there is no registry,
// so the scans can run without a null test. No copy is made, so a change to the registry shows
// through the reference.
const std::vector<ObjectRef>& livingPlayers(Engine& e) {
    static const std::vector<ObjectRef> none;
    WaveHumanSpectatorManager* reg = WaveHumanSpectatorManager::instance(e);
    return reg ? reg->players : none;
}

GameObject* masterBody(Engine& e) {
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(e);
    return rmm ? rmm->Player.get() : nullptr;
}

// Gives 0 outside a room, which is not the lone-player case: idling and retargeting then scan the
// registry, and the attack update skips its scan and keeps its target.
int playersInRoom(Engine& e) {
    net::RoomClient* c = bots::inRoom(e);
    return c ? bots::roomPlayerCount(*c) : 0;
}

bool sameClip(const AudioClipRef& a, const AudioClipRef& b) {
    return a == b || (a && b && a->name == b->name);
}

// The angle test of the line of fire: the two world positions seen from the origin in the
// x-y plane (their z dropped) lie at most 90 degrees apart; 0 when either is the origin.
bool withinFiringAngle(Vec3 self, Vec3 target) {
    Vec3 a{self.x, self.y, 0.0f}, b{target.x, target.y, 0.0f};
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return true;
    return Vec3::angle(a, b) <= 90.0f;
}

} // namespace

// ---------------------------------------------------------------- idle

void MultiplayerAi::OnUpdateIdle() {
    // The agent is dereferenced without a test here and in the attack update, so both may run only
    // while the component exists.
    NavMeshAgent& agent = *navMeshAgent;
    Transform& self = transform();
    bots::faceSteeringTarget(self, agent, time().deltaTime);

    // The bot walks until it is within the stopping distance of its patrol point, and the update
    // that finds it there draws the next one.
    if (agent.remainingDistance() > agent.stoppingDistance) {
        playClip(GetClip(run ? "Run" : "Walk"));
        agent.speed = run ? runSpeed : defaultSpeed; // the walk request may have set defaultSpeed
    } else {
        agent.setDestination(
            RandomPointOnNavMesh(engine(), self.position(), float(distanceToNextPatrolPoint)));
    }

    Vec3 pos = self.position();
    // Only a patrolling bot is limited by distance. With aggroSoundDistance at 15, a player 20
    // away is ignored by a patrolling bot and taken by one that does not patrol.
    auto inReach = [&](const GameObject& o) {
        return !patrols || bots::distance(pos, o) <= aggroSoundDistance;
    };
    if (playersInRoom(engine()) != 1) {
        ObjectRef best = bots::idleScan(livingPlayers(engine()), pos);
        if (best && inReach(*best)) objectToAttack = best;
    } else if (GameObject* p = masterBody(engine()); p && inReach(*p)) {
        objectToAttack = p;
    }

    // The target may also be one held from before a hit reaction: React returns the state to Idle
    // without clearing it, and the bot goes back to the attack here.
    if (objectToAttack) {
        state = AiStates::Attack;
        agent.setDestination(objectToAttack->transform().position());
        agent.stoppingDistance = orignStopDist;
    }
}

// ---------------------------------------------------------------- attack

void MultiplayerAi::chaseClip(float d) {
    // Running needs more than distanceToWalk: with 10, a running bot 12 away runs, and at exactly
    // 10 it walks. The clip is requested before the speed is read, as in the idle update.
    NavMeshAgent& agent = *navMeshAgent;
    if (run && d > distanceToWalk) {
        playClip(GetClip("Run"));
        agent.speed = runSpeed;
    } else {
        playClip(GetClip("Walk"));
        agent.speed = defaultSpeed;
    }
}

void MultiplayerAi::sendAggroSound(float d) {
    if (once || !(d < aggroSoundDistance)) return;
    // Set before the search, so a bot that keeps quiet for a neighbour has used its turn too, and
    // the walk over all audio sources is not repeated every frame.
    once = true;
    Vec3 pos = transform().position();
    for (AudioSource* src : engine().findObjectsOfType<AudioSource>())
        if (src->isActiveAndEnabled() && sameClip(src->clip, aggroSound) &&
            Vec3::distance(src->transform().position(), pos) < aggroSoundDistance)
            return; // another bot nearby already growls this
    sendToAll(lobby::RemoteCalls::PlaySound, {Value(lobby::BotSounds::Aggro)}, true);
}

void MultiplayerAi::OnUpdateAttack() {
    NavMeshAgent& agent = *navMeshAgent;
    Transform& self = transform();
    Vec3 pos = self.position();

    if (playersInRoom(engine()) >= 1) {
        bool switched = false;
        // The result replaces the target even when switched stays false, so an empty result drops
        // the bot to Idle below. The scan may set switched only along with a target, since next is
        // then dereferenced.
        ObjectRef next = bots::attackScan(livingPlayers(engine()), pos, objectToAttack, switched);
        objectToAttack = next;
        if (switched) {
            state = AiStates::Attack;
            agent.setDestination(next->transform().position());
            agent.stoppingDistance = orignStopDist;
        }
    }
    lastGo = objectToAttack;
    // An armed bot that closed in last frame left this at 1. Without the reset, a bot with a range
    // of 15 and a target 8 away would count as chasing and never reach the firing branch.
    agent.stoppingDistance = orignStopDist;
    bots::faceSteeringTarget(self, agent, time().deltaTime);

    if (!objectToAttack) {
        state = AiStates::Idle;
        return;
    }
    GameObject& target = *objectToAttack;
    Vec3 targetPos = target.transform().position();
    float d = Vec3::distance(self.position(), targetPos);
    if (d > agent.stoppingDistance) {
        // Chasing: no retargeting until it is within reach.
        agent.setDestination(targetPos);
        // A strike or burst leaves the agent stopped, so it has to be released before it can
        // follow a target that moved away.
        agent.isStopped = false;
        chaseClip(d);
        sendAggroSound(d);
        return;
    }

    if (!usesGuns) {
        agent.isStopped = true;
        // DoAttack ends at once while an attack is in progress: start it only when it would act.
        if (!isAttacking) startRoutine(DoAttack());
    } else {
        sendAggroSound(d);
        // Sending the sound can change the scene, so the target is tested again before the
        // reference taken above is used.
        if (!objectToAttack) return;
        bots::BotGun gun = bots::gunOf(gameObject(), gun_);
        Vec3 aim = targetPos;
        // Aims at the middle of the body: a controller 2 high raises the aim by 1. A target
        // without a controller is aimed at by its position.
        if (CharacterController* cc = target.getComponent<CharacterController>()) aim.y += cc->height * 0.5f;
        if (gun && lineOfFire(gun, aim)) {
            agent.isStopped = true;
            self.lookAt(targetPos);
            Transform* muzzle = gun.firePoint();
            // The body turns first because it carries the gun; the muzzle is then aimed from its
            // new place and the shot tested again along its real direction. The muzzle exists here
            // because lineOfFire fails without one.
            muzzle->lookAt(aim);
            RaycastHit hit;
            bool onTarget = PhysicsSystem::of(engine()).raycast(muzzle->position(), muzzle->forward(), hit,
                                                                agent.stoppingDistance + 1.0f) &&
                            bots::isPlayerCharacter(*hit.gameObject());
            if (onTarget) {
                if (!isAttacking) {
                    // Raised before the call goes out, so the next update cannot order a second
                    // burst. Ggo lowers it after the reload and the pause.
                    isAttacking = true;
                    sendToAll(lobby::RemoteCalls::GGO, {}, false);
                }
                agent.stoppingDistance = orignStopDist;
            } else {
                // A short stopping distance makes the agent walk on although the target is already
                // in range; it lasts until the next update restores orignStopDist.
                agent.stoppingDistance = 1.0f;
                agent.setDestination(targetPos);
                agent.isStopped = false;
            }
        } else {
            // No clear line: close in.
            agent.stoppingDistance = 1.0f;
            agent.setDestination(targetPos);
            agent.isStopped = false;
            chaseClip(d);
        }
    }
    retarget();
}

bool MultiplayerAi::lineOfFire(const bots::BotGun& gun, Vec3 aim) {
    Transform* muzzle = gun.firePoint();
    if (!muzzle || !objectToAttack) return false;
    if (!withinFiringAngle(transform().position(), objectToAttack->transform().position())) return false;
    Vec3 from = muzzle->position();
    RaycastHit hit;
    // The first thing the ray meets decides, so a wall or another bot in front of the player
    // blocks the shot. The ray reaches one unit past the stopping distance: 16 for a distance of
    // 15.
    if (!PhysicsSystem::of(engine()).raycast(from, aim - from, hit, navMeshAgent->stoppingDistance + 1.0f))
        return false;
    return bots::isPlayerCharacter(*hit.gameObject());
}

void MultiplayerAi::retarget() {
    GameObject* master = masterBody(engine());
    if (playersInRoom(engine()) == 1) {
        if (master) objectToAttack = master;
        return;
    }
    Vec3 pos = transform().position();
    if (ObjectRef closer = bots::firstCloser(livingPlayers(engine()), pos, objectToAttack))
        objectToAttack = closer;
    if (objectToAttack) {
        // This client's own body is compared last, against whichever target the scan left, and
        // wins only when it is closer.
        if (master && bots::closer(pos, *master, *objectToAttack)) objectToAttack = master;
    } else if (master) {
        objectToAttack = master;
    }
}

} // namespace brix
