// Splits a player body into its two roles. On the owner's client it is the first-person
// player: its own body parts are hidden, its first-person parts run, it counts down the spawn
// protection and streams its state. On every other client it is a remote body: it follows the
// owner's state stream (position and rotation eased toward the last received values), plays the
// owner's body and arm animations on the body model, shows the owner's weapon model and replays
// the owner's shots. Each client also decides here which remote players are its teammates (no
// damage from this client, name tag shown), and a body passes through its own side's
// spawn-protection barriers.
//
// The state stream, in order: position, rotation, object name (the owner's nickname), lookTarget
// position and rotation, the owner's "TeamName", the body animation, the arm animation, the
// weapon name, the movement kind, the spawn protection. A received state with a value of the
// wrong type, a non-finite number or a position far off any map is dropped whole, with an error
// in the log. "SyncWeaponsRPC" is taken only from the body's owner and only with one of the four
// weapon-sync names, since it names the message the weapon model receives.
//
// The lists of objects hidden and components removed on each copy are template data.
#pragma once

#include "platform/anim/AnimationState.h"
#include "platform/core/ComponentType.h"
#include "platform/net/NetCallbacks.h"

#include <string>
#include <vector>

namespace brix {

class Animation;
class CharacterAnimation;
class CharacterController;
class Collider;
class HeadLookController;
class PlayerDamage;
class Renderer;
class RoomMultiplayerMenu;

class PlayerNetworkController : public Component {
public:
    struct AnimationSpeed {
        float walkSpeed = 1, runSpeed = 1, crouchSpeed = 1, proneSpeed = 1;
        static void describe(StructType<AnimationSpeed>& t) {
            t.field("walkSpeed", &AnimationSpeed::walkSpeed)
                .field("runSpeed", &AnimationSpeed::runSpeed)
                .field("crouchSpeed", &AnimationSpeed::crouchSpeed)
                .field("proneSpeed", &AnimationSpeed::proneSpeed);
        }
    };
    // A component named in the template: the object that carries it and its type name.
    struct ScriptRef {
        ObjectRef object;
        std::string type;
        static void describe(StructType<ScriptRef>& t) {
            t.field("object", &ScriptRef::object).field("type", &ScriptRef::type);
        }
    };

    ObjectRef lookTarget;
    ComponentRef<RoomMultiplayerMenu> rmm;
    ObjectRef currentActiveWeapon;
    ObjectRef thirdPersonWeapons;
    ObjectRef shoulderR, shoulderL;
    ComponentRef<CharacterAnimation> characterAnimation;
    AnimationSpeed animationSpeed;
    std::vector<std::string> mixedAnimations;
    std::string MovementAnimation, currentBlendedAnimation;
    std::string currentWeaponName, currentAnimation, blendedAnimation;
    std::string prevWeap;
    ComponentRefBase drawPlayerName; // the name tag of this body, if its template carries one
    ComponentRef<PlayerDamage> playerDamage;
    ComponentRef<HeadLookController> headLookController;
    std::vector<ObjectRef> remoteObjectsToDeactivate, localObjectsToDeactivate;
    std::vector<ScriptRef> remoteScriptsToDeactivate, localScriptsToDeactivate;
    std::vector<ObjectRef> objectsToShiftOnEnterExitVehicle;
    bool IsSpawnProtected = true;
    float SpawnProtectionTimer = 5.0f;
    Vec3 correctPlayerPos{0.0f, -100.0f, 0.0f};
    Quat correctPlayerRot;
    std::string PlayerName;
    Vec3 lookTargetPos;
    Quat lookTargetRot;
    std::string playerTeam;
    std::string animType;
    std::vector<ComponentRef<Collider>> ProtectionColliders;
    ComponentRef<Renderer> ModelRenderer;

    void awake() override;
    void start() override;
    void update() override;
    void onGUI() override;

    // Remote calls.
    void ISpawned(const RpcInfo& info);
    void SyncWeaponsRPC(const std::string& functionName, float value, const RpcInfo& info);
    // Shot relays of the owner's weapon.
    void syncMachineGun(float errorAngle);
    void syncShotGun(int fractions);
    void syncGrenadeLauncher(float initialSpeed);
    void syncKnife();

    void ReDeactivatePlayerObjects();
    void SetOnVehicle();
    void TeleportPosition(Vec3 newPos);

    // Service callback: a member's properties changed (the local "TeamName" decides teammates).
    void OnPlayerPropertiesUpdate(const net::PropertiesUpdate& change);

    bool isOwnerCopy() const { return owner_; }

    static void describe(ComponentType<PlayerNetworkController>& t);

private:
    void serialize(StateStream& stream);
    void writeState(StateStream& stream);
    void readState(StateStream& stream);
    void ownerSetUp();
    void remoteSetUp();
    void hideAndRemove(const std::vector<ObjectRef>& objects, const std::vector<ScriptRef>& scripts);
    void sendSpawned();
    void ownerUpdate();
    void remoteUpdate();
    void followStream(float dt);
    void bodyAnimation();
    void armAnimation();
    void weaponModel();
    void judgeTeammate();
    void relayShot(const char* function, float value);
    PlayerRef ownerPlayer() const;
    GameObject* weaponManagerObject() const;

    bool owner_ = false;
    bool teamDirty_ = true; // the teammate rule is judged again at the next frame
    ComponentRef<CharacterController> controller_;
    ComponentRef<Animation> bodyAnimation_;
    // The states of MovementAnimation and currentBlendedAnimation, taken when the names change.
    AnimationHandle movementState_, armState_;
};

} // namespace brix
