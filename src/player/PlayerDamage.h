// A player's health on one client: every copy of a player body (the owner's and each remote
// copy) keeps this client's own view of it. Damage is announced to all clients as a remote call
// on the body ("DoDamage" from a player's hit or a fall, "AiDoDamage" from a bot, "DoSwapTeams"
// for a team change) and each client lowers its own copy; where the health crosses the death
// threshold the client plays its part: the owner's client counts the death, shows the ragdoll
// whose countdown respawns the player and removes the body; the killer's client credits the
// kill, the team score and the kill feed; every other client only shows the ragdoll.
//
// Who may say what: "DoDamage" names its attacker, and a call counts only when that attacker is
// the call's real sender (a client claims damage for itself only); "AiDoDamage" counts only from
// the master client (bots' melee runs there) or from the body's owner (the "Capsule" collider
// that bots' bullet copies strike exists only on the owner's copy); "DoSwapTeams" counts only
// from the owner. A damage that is not a finite number of at least 0 is dropped. Dropped calls
// are logged as errors and change nothing.
//
// It also drives the victim's camera shake, the hit marker over the copies this client hits and
// the HUD's health readout. Hit boxes (HitBox) on remote copies report weapon hits here; the
// character motor reports falls with "ApplyFallDamage"; the match manager asks for a team change
// with "SwapTeams".
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/ui/GuiSkin.h"

#include <vector>

namespace brix {

class Camera;
class Collider;
class PlayerNetworkController;
class RoomMultiplayerMenu;

class PlayerDamage : public Component {
public:
    // One hit-box entry of the template: a collider on a body part and the bonus added to
    // every hit on it.
    struct HitBoxes {
        ComponentRef<Collider> box;
        float damage = 0.0f;
        static void describe(StructType<HitBoxes>& t);
    };

    GuiSkin guiSKin;
    float hp = 100.0f;
    TemplateRef ragdoll;
    TextureRef hitMarkTexture;
    std::vector<HitBoxes> hitBoxes;

    float currentHp = 100.0f;
    Quat camRot, camDefaultRotation;
    float fadeValue = 0.0f;
    bool disableDamage = false;
    bool weKilled = false;
    ComponentRef<RoomMultiplayerMenu> rmm;
    ObjectRef networkObject;

    void awake() override;
    void update() override;
    void onGUI() override;

    // Hits reported on this client.
    void TotalDamage(float damage);
    void TotalDamage(float damage, PlayerRef damager);
    void ApplyFallDamage(float damage);
    void ICEDoDamage(float damage);
    void SwapTeams();

    // Remote calls.
    void DoDamage(float damage, PlayerRef attacker, const RpcInfo& info);
    void AiDoDamage(float damage, const RpcInfo& info);
    void DoSwapTeams(const RpcInfo& info);

    // Whether this is the owner's copy (fixed when the copy is made).
    bool isOwnerCopy() const { return owner_; }

    static void describe(ComponentType<PlayerDamage>& t);

private:
    void sendDamage(float damage, PlayerRef attacker);
    // The checks every damage call passes first; false (with an error logged) drops it.
    bool acceptDamage(const char* call, float damage);
    bool protectedNow() const;
    void feelHit();
    void playerDeath(PlayerRef attacker);
    void botDeath();
    GameObject* spawnRagdoll();
    void killerSide();
    void addLocalCount(const char* key);
    void hideChildren();
    void tellSpectatorsDied();
    PlayerRef localPlayer() const;
    PlayerRef ownerPlayer() const;
    // Seams, each called where its behaviour belongs.
    void flashBloodyScreen();
    void giveRagdollSkin(GameObject& ragdollObject);
    void releaseBotTargets();
    void advanceGunGame();

    Routine DestroyPlayer(float delay);
    Routine doCameraShake();

    bool owner_ = false;
    bool swapped_ = false; // a team change is removing this copy
    ComponentRef<PlayerNetworkController> network_;
    ComponentRef<Camera> camera_; // the owner's view camera
};

} // namespace brix
