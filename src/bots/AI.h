// The bot of scenes that are not in a room: it runs entirely on this client, with no
// replication, remote calls or stored statistics. It wanders the navigation mesh, takes the
// scene's player as its target when it sees it (a line to the player that first meets the
// player) within its aggro radius, chases it with cross-faded walk and run clips drawn from
// their own pools, and attacks: a melee bot's strike is a sound, an armed bot shoots bursts
// through its weapon sync. Hits (from explosions) turn it on the player and play a reaction.
// Created in a room, it removes itself (the networked bot runs there).
//
// Frame: update runs the state of the moment (idle or attack); the attack, the reaction and
// the death are timed routines. States in AIStates.cpp.
#pragma once

#include "bots/BotClips.h"
#include "platform/core/ComponentType.h"

#include <optional>
#include <vector>

namespace brix {

class Animation;
class NavMeshAgent;

class AI : public Component {
public:
    enum class States : int32_t { Idle = 0, Attack = 1, nul = 2 };

    std::vector<ObjectRef> floaters; // not used
    bool isBoss = false;             // not used
    float soundVolume = 0.0f;
    bool usesGuns = false;
    int bulletsPerSpree = 3;
    bool run = false;
    float distanceToWalk = 10.0f;
    bool patrol = true;
    float secondsToDoAttack = 0.0f;
    TemplateRef ragdoll;
    int health = 0;
    int damage = 0; // not used
    ComponentRef<Animation> animation;
    std::vector<Clip> clips;
    int AggroRadius = 0;
    int distanceToNextPatrolPoint = 0;
    std::vector<AudioClipRef> aggroSounds;
    AudioClipRef aggroSound;
    std::vector<AudioClipRef> attackSounds;
    AudioClipRef attackSound;
    ComponentRef<NavMeshAgent> navMeshAgent;
    States state = States::Idle;
    bool isAttacking = false;
    ObjectRef objectToAttack;
    bool once = false;
    bool reactedOnce = false;
    AudioClipRef hitReactSound;
    States prevStat = States::Idle; // not used
    std::vector<WalkClip> walkClips, runClips;
    std::vector<AttackClip> attackClips;
    int HeadshotReward = 130, KillReward = 100; // not used
    std::optional<WalkClip> walkClip, runClip;
    ObjectRef player;
    float orignStopDist = 0.0f;

    // Whole-map hunting radius of the single-player time and wave modes.
    static constexpr int kHuntEverywhere = 99999;

    void awake() override;
    void start() override;
    void update() override;

    // A hit (explosions): the bot turns on the player and reacts; its health is not lowered.
    void ApplyDamage(int32_t dmg);
    // Plays the record's clip with its wrap mode and speed, cross-faded.
    void CrossFade(const std::string& clipName);
    const Clip* GetClip(const std::string& id);
    // The death: the bot goes and its corpse stays where it fell, wearing its skin.
    void Die();

    static void describe(ComponentType<AI>& t);

private:
    void OnUpdateIdle();
    void OnUpdateAttack();
    void StartAttack();
    void playAggro();
    Routine DoAttack();
    Routine Fire();
    Routine Escape();
    Routine ToggleAttack();
    Routine WaitForReact();
    Routine DeathRoutine();
    void playAt(const AudioClipRef& clip);

    ComponentRefBase gun_; // the WeaponSync of an armed bot, found once
};

} // namespace brix
