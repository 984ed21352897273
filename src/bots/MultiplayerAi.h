// A bot that fights the human players of a room: a melee bot (a zombie) walks up and strikes,
// an armed bot (usesGuns) stops at range, checks its line of fire and shoots bursts through
// the WeaponSync among its children. Bots are replicated objects spawned by the master client
// (the match manager, the wave managers); every decision — target, navigation, attacks,
// reactions — is taken on the master client's copy, which streams position, rotation and clip
// name to the other copies and mirrors its sounds and bursts through remote calls. Every copy
// keeps its own health from the broadcast damage ("ApplyDamage") and runs the death itself;
// the owner removes the bot, leaves a corpse and has the population refilled; the killer's
// own client stores the kill and adds to its team's score.
//
// The calls a copy acts on are checked against their real sender: bot decisions (sounds,
// bursts) only from the client that controls the bot, damage only when its named attacker is
// the sender. A bot whose spawner was not the master client when its copy arrived is put
// away on that client and never acts.
//
// Frame: update runs the master's decisions (OnUpdateIdle / OnUpdateAttack) or, elsewhere,
// the interpolation towards the streamed position. Behaviour in MultiplayerAi.cpp (creation,
// dispatch, clips, sounds), MultiplayerAiStates.cpp (the two state updates),
// MultiplayerAiAttacks.cpp (the timed attacks and the hit reaction) and MultiplayerAiDamage.cpp
// (damage, death, kill credit, the state stream).
#pragma once

#include "bots/BotClips.h"
#include "platform/core/ComponentType.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace brix {

class Animation;
class NavMeshAgent;
class NetworkView;
namespace bots {
struct BotGun;
}

class MultiplayerAi : public Component {
public:
    enum class AiStates : int32_t { Idle = 0, Attack = 1, nul = 2 };

    bool patrols = false;
    bool usesGuns = false;
    float health = 100.0f;
    bool isBoss = false; // carried on the template; no behaviour reads it
    TemplateRef ragdoll; // the corpse, spawned by path at death
    float MinDamage = 3.0f, MaxDamage = 10.0f;
    int enemyAiKillXpReward = 30;
    // Carried on the template; no behaviour reads them.
    int killMoneyReward = 100, killXpReward = 10, killHeadshotMoneyReward = 100, killHeadshotXpReward = 10;
    float defaultSpeed = 0.0f;
    bool run = false;
    float runSpeed = 5.0f;
    float distanceToWalk = 10.0f;
    int distanceToNextPatrolPoint = 0;
    ObjectRef objectToAttack;
    AiStates state = AiStates::Idle;
    ComponentRef<Animation> animation;
    ComponentRef<NavMeshAgent> navMeshAgent;
    float orignStopDist = 0.0f;
    std::vector<Clip> clips;
    std::optional<WalkClip> walkClip;
    std::vector<WalkClip> walkClips;
    std::vector<AttackClip> attackClips;
    float secondsToDoAttack = 0.0f;
    bool isAttacking = false;
    bool reactedOnce = false;
    float soundVolume = 0.0f;
    float aggroSoundDistance = 0.0f;
    AudioClipRef hitReactSound;
    std::vector<AudioClipRef> attackSounds;
    AudioClipRef attackSound;
    std::vector<AudioClipRef> aggroSounds;
    AudioClipRef aggroSound;
    bool once = false;
    Vec3 realPosition = kNothingReceived;
    std::vector<ObjectRef> floaters; // carried on the template; no behaviour reads it
    bool IsDead = false;
    PlayerRef LastHitter;
    ObjectRef lastGo;
    int bulletsPerSpree = 3;
    // Players this copy's attacks killed, as this client judged them: a strike on the master
    // client (which runs the bot), a bullet on the struck player's own client.
    int kills = 0;

    static constexpr float kInf = std::numeric_limits<float>::infinity();
    static constexpr Vec3 kNothingReceived{-kInf, -kInf, -kInf};

    void awake() override;
    void start() override;
    void update() override;

    // Remote calls (on the bot's own replicated object).
    void SetAttackSound(int32_t i, const RpcInfo& info);
    void SetAggroSound(int32_t i, const RpcInfo& info);
    void PlaySound(const std::string& sound, const RpcInfo& info);
    void GGO(const RpcInfo& info);
    void ApplyDamage(float dmg, PlayerRef player, const RpcInfo& info);
    void ChangeGun(const RpcInfo& info);

    // The clip record of a role ("Attack" and "Walk" draw from their pools); nullptr, with an
    // error in the log, for a role the template does not name.
    const Clip* GetClip(const std::string& id);
    // A point `range` from `center` in a random direction, on the mesh where it is near.
    static Vec3 RandomPointOnNavMesh(Engine& engine, Vec3 center, float range);

    // The two state updates of the master client.
    void OnUpdateIdle();
    void OnUpdateAttack();
    // The hit reaction, on the client that owns the bot.
    Routine React();

    // Damage from this client's own weapon: sent to every client through the room service as
    // "ApplyDamage" with this client's player as the attacker, and the hit marker shown.
    void DamageAI(float damage, PlayerRef player);
    // The death on this client; `player` is the killer.
    void Die(PlayerRef player);
    // The killer's own client adds the kill to its team's score.
    void ApplyNetworkScore(PlayerRef player);

    // The state stream: position, rotation and current clip name.
    void OnPhotonSerializeView(StateStream& stream);

    // Whether this copy acts: false for a copy put away because its spawner was not the master.
    bool accepted() const { return accepted_; }
    // This client, as the bot's owner, has removed it after its death (and left its corpse).
    bool removedHere() const { return removed_; }
    // The health this client's shots leave the bot: `health` less the damage this client sent
    // that the room service has not yet brought back. What this client's weapons judge a hit by.
    float healthAfterOwnShots() const { return health - pendingOwnDamage_; }

    static void describe(ComponentType<MultiplayerAi>& t);

private:
    Routine DoAttack();
    Routine ToggleAttack();
    Routine Escape();
    Routine Ggo();

    void playClip(const Clip* c);
    void chaseClip(float d);
    void sendAggroSound(float d);
    void retarget();
    bool lineOfFire(const bots::BotGun& gun, Vec3 aim);
    void interpolate();
    void findAnimation();
    bool ownedHere() const;
    bool fromController(const RpcInfo& info) const;
    void chooseSound(int32_t i, const std::vector<AudioClipRef>& pool, AudioClipRef& out);
    void sendToAll(const char* method, Value::Array args, bool buffered);
    // The owner's part of the death: the bot counted out of its mode, removed, its corpse left.
    void removeAsOwner();

    ComponentRef<NetworkView> view_;
    bool accepted_ = true;
    bool removed_ = false;
    float pendingOwnDamage_ = 0.0f;
    ComponentRefBase gun_; // the WeaponSync of an armed bot, found once
};

} // namespace brix
