// PlayerNetworkController: the role split when a copy is made, the barriers, the owner's spawn
// protection, the state stream and the remote calls. What a remote body does each frame is in
// PlayerNetworkControllerRemote.cpp.
#include "player/PlayerNetworkController.h"

#include "bots/WaveHumanSpectatorManager.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/anim/Animation.h"
#include "platform/anim/HeadLookController.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "player/CharacterAnimation.h"
#include "player/PlayerDamage.h"
#include "player/PlayerRules.h"
#include "player/SpawnBarriers.h"

namespace brix {

using namespace lobby;

// Each string is the key under which the member is registered, so renaming one breaks whatever
// data uses the old key. Members left out here, such as currentActiveWeapon and controller_, are
// filled at run time. One stream function serves both directions.
void PlayerNetworkController::describe(ComponentType<PlayerNetworkController>& t) {
    t.field("lookTarget", &PlayerNetworkController::lookTarget)
        .field("thirdPersonWeapons", &PlayerNetworkController::thirdPersonWeapons)
        .field("shoulderR", &PlayerNetworkController::shoulderR)
        .field("shoulderL", &PlayerNetworkController::shoulderL)
        .field("characterAnimation", &PlayerNetworkController::characterAnimation)
        .field("animationSpeed", &PlayerNetworkController::animationSpeed)
        .field("playerDamage", &PlayerNetworkController::playerDamage)
        .field("headLookController", &PlayerNetworkController::headLookController)
        .field("remoteObjectsToDeactivate", &PlayerNetworkController::remoteObjectsToDeactivate)
        .field("remoteScriptsToDeactivate", &PlayerNetworkController::remoteScriptsToDeactivate)
        .field("localObjectsToDeactivate", &PlayerNetworkController::localObjectsToDeactivate)
        .field("localScriptsToDeactivate", &PlayerNetworkController::localScriptsToDeactivate)
        .field("SpawnProtectionTimer", &PlayerNetworkController::SpawnProtectionTimer)
        .field("ModelRenderer", &PlayerNetworkController::ModelRenderer)
        .message("OnPlayerPropertiesUpdate", &PlayerNetworkController::OnPlayerPropertiesUpdate)
        .rpc(RemoteCalls::ISpawned, &PlayerNetworkController::ISpawned)
        .rpc(RemoteCalls::SyncWeaponsRPC, &PlayerNetworkController::SyncWeaponsRPC)
        .stream(&PlayerNetworkController::serialize);
}

namespace {
// The name tags a body template may carry.
constexpr const char* kNameTags[] = {"DrawPlayerName", "DrawPlayerName1"};

// Depth-first search that tests the root before its children and finishes one child's whole
// subtree before the next. The first match wins when several objects carry the type; null means
// the tree has none.
Component* findByTypeName(GameObject& root, std::string_view type) {
    if (Component* c = root.getComponent(type)) return c;
    for (const auto& child : root.children())
        if (Component* c = findByTypeName(*child, type)) return c;
    return nullptr;
}
} // namespace

// A body without a network view yields a default PlayerRef, which start() and the sender check in
// SyncWeaponsRPC then use as the owner.
PlayerRef PlayerNetworkController::ownerPlayer() const {
    NetworkView* view = getComponent<NetworkView>();
    return view ? PlayerRef{view->ownerActor} : PlayerRef{};
}

// The weapon holder is the object that carries the player's weapon inventory.
GameObject* PlayerNetworkController::weaponManagerObject() const {
    Component* c = findByTypeName(gameObject(), "WeaponManager");
    return c ? &c->gameObject() : nullptr;
}

// ---------------------------------------------------------------- creation

void PlayerNetworkController::awake() {
    NetworkView* view = getComponent<NetworkView>();
    // Without a network view the copy counts as remote. The role is decided once here, and
    // update(), onGUI() and ReDeactivatePlayerObjects() rely on it afterwards.
    owner_ = view && view->isMine();
    // Must be fetched before the role set-up, because remoteSetUp() switches the controller off
    // through this reference.
    controller_ = getComponent<CharacterController>();
    for (const char* type : kNameTags)
        if (Component* c = findByTypeName(gameObject(), type)) {
            // The first type in kNameTags that is found wins, so a body carrying both tags uses
            // DrawPlayerName. judgeTeammate() later turns this component on or off.
            drawPlayerName = ComponentRefBase(c);
            break;
        }
    if (owner_)
        ownerSetUp();
    else
        remoteSetUp();
    // If no object has the tag, rmm stays empty and judgeTeammate() works with an empty mode name,
    // which is not a team mode.
    if (GameObject* network = engine().findWithTag("Network"))
        rmm = network->getComponent<RoomMultiplayerMenu>();
    sendSpawned();
}

void PlayerNetworkController::ownerSetUp() {
    hideAndRemove(localObjectsToDeactivate, localScriptsToDeactivate);
    // The owner's copy has no use for bodyAnimation_, which is looked up beside this component
    // only in remoteSetUp().
    if (HeadLookController* h = headLookController.get()) engine().destroy(h);
    sendSpawned();
}

void PlayerNetworkController::remoteSetUp() {
    // Every weapon under the holder starts hidden on a remote body; the visible weapon comes from
    // the separate models under thirdPersonWeapons, which weaponModel() switches.
    if (GameObject* holder = weaponManagerObject())
        for (const auto& weapon : holder->children())
            weapon->setActive(false);
    // Only remote copies collect the hit boxes. On the owner's copy this class leaves the list
    // empty, so SetOnVehicle() and TeleportPosition() there change just the controller and the
    // renderer.
    if (PlayerDamage* pd = playerDamage.get())
        for (const PlayerDamage::HitBoxes& e : pd->hitBoxes)
            if (Collider* c = e.box.get()) objectsToShiftOnEnterExitVehicle.emplace_back(&c->gameObject());
    hideAndRemove(remoteObjectsToDeactivate, remoteScriptsToDeactivate);
    gameObject().setTag("Remote");
    // Runs after the hiding, so a look target that is itself in the remote list still ends up
    // active for followStream() to move.
    if (GameObject* look = lookTarget.get(); look && !look->activeSelf()) look->setActive(true);
    // The body follows the stream: its controller keeps its size (bots aim by it) but takes no
    // part in the world, where it would swallow the shots meant for the hit boxes inside it.
    if (CharacterController* cc = controller_.get()) cc->setEnabled(false);
    // The body's Animation is expected on the same object as the head-look component. If either is
    // missing, bodyAnimation() and armAnimation() return without playing anything.
    if (HeadLookController* h = headLookController.get()) bodyAnimation_ = h->getComponent<Animation>();
}

// Shared by both roles; the caller picks the lists. Empty references and components that are not
// found are skipped, so a second run over the same lists does no harm.
void PlayerNetworkController::hideAndRemove(const std::vector<ObjectRef>& objects,
                                            const std::vector<ScriptRef>& scripts) {
    for (const ObjectRef& o : objects)
        if (GameObject* obj = o.get()) obj->setActive(false);
    for (const ScriptRef& s : scripts) {
        GameObject* obj = s.object.get();
        Component* c = obj ? obj->getComponent(s.type) : nullptr;
        // The test against this keeps a list entry that names this very component from destroying
        // the controller while it is still running.
        if (c && c != this) engine().destroy(c);
    }
}

// Hides the owner's listed objects again after something has reactivated them. On a remote copy it
// does nothing.
void PlayerNetworkController::ReDeactivatePlayerObjects() {
    if (owner_) hideAndRemove(localObjectsToDeactivate, localScriptsToDeactivate);
}

// Skipped silently when the engine has no net binding. The receiving end is ISpawned(), which
// hands the body to the spectator manager if there is one.
void PlayerNetworkController::sendSpawned() {
    if (NetBinding* net = NetBinding::of(engine()))
        net->rpc(&gameObject(), RemoteCalls::ISpawned, net::RpcTarget::AllViaServer);
}

void PlayerNetworkController::ISpawned(const RpcInfo& /*info*/) {
    if (WaveHumanSpectatorManager* m = WaveHumanSpectatorManager::instance(engine()))
        m->PlayerSpawned(&gameObject());
}

// The body passes through its own side's spawn-protection barriers.
void PlayerNetworkController::start() {
    net::RoomClient* c = match::roomClient(engine());
    const net::ClientRoom* room = c ? c->room() : nullptr;
    // Outside a room there is neither a mode nor a team to go by, so no barrier is collected and
    // the body keeps colliding with all of them.
    if (!room) return;
    std::string mode = match::stringProperty(room->properties(), RoomProps::GameMode).value_or(std::string());
    std::string team;
    // The team is read from the owner's member properties because playerTeam is filled only by
    // readState(), which may not have run yet. A missing property gives an empty team.
    if (const net::PropertyTable* props = match::memberProperties(*c, ownerPlayer()))
        team = match::stringProperty(*props, PlayerProps::TeamName).value_or(std::string());
    ProtectionColliders.clear();
    for (Collider* barrier : SpawnBarriers::of(engine()).passableFor(mode, team))
        ProtectionColliders.emplace_back(barrier);
    // The list is filled on every copy, but collisions are ignored only for an enabled controller.
    // A remote body's controller was switched off in awake(), so it normally skips this step.
    if (CharacterController* cc = controller_.get(); cc && cc->isActiveAndEnabled()) {
        PhysicsSystem& physics = PhysicsSystem::of(engine());
        for (const ComponentRef<Collider>& barrier : ProtectionColliders)
            if (Collider* b = barrier.get()) physics.ignoreCollision(*cc, *b);
    }
}

// ---------------------------------------------------------------- each frame

void PlayerNetworkController::update() {
    if (owner_)
        ownerUpdate();
    else
        remoteUpdate();
}

void PlayerNetworkController::ownerUpdate() {
    // The flag follows the timer, so setting the timer above zero again renews the protection.
    // With 0.01 s left and a 0.02 s frame the timer reaches -0.01, the flag clears and the timer
    // is pinned to 0, which keeps it from drifting ever further below zero.
    SpawnProtectionTimer -= time().deltaTime;
    if (SpawnProtectionTimer <= 0.0f) {
        IsSpawnProtected = false;
        SpawnProtectionTimer = 0.0f;
    } else {
        IsSpawnProtected = true;
    }
}

void PlayerNetworkController::onGUI() {
    // Remote copies hold a streamed IsSpawnProtected too, so without the role test this client
    // would show the label for other players' protection.
    if (!owner_ || !IsSpawnProtected) return;
    const Screen& screen = Screen::of(engine());
    // Placed from the bottom edge: on a 1920 by 1080 screen the label starts at x 5, y 1042 and is
    // 1915 wide.
    Gui::of(engine()).label(Rect{5.0f, float(screen.height()) - 38.0f, float(screen.width()) - 5.0f, 50.0f},
                            "<size=32><color=yelow>>SPAWN PROTECTION ACTIVE</color></size>");
}

// ---------------------------------------------------------------- the state stream

void PlayerNetworkController::serialize(StateStream& stream) {
    if (stream.isWriting())
        writeState(stream);
    else
        readState(stream);
}

void PlayerNetworkController::writeState(StateStream& s) {
    net::RoomClient* c = match::roomClient(engine());
    const CharacterAnimation* ca = characterAnimation.get();
    const std::string none;
    GameObject* look = lookTarget.get();
    s.sendNext(transform().position());
    s.sendNext(transform().rotation());
    s.sendNext(gameObject().name());
    s.sendNext(look ? look->transform().position() : Vec3::zero());
    s.sendNext(look ? look->transform().rotation() : Quat::identity());
    s.sendNext(c ? match::localTeamName(*c) : none);
    s.sendNext(ca ? ca->animationSyncHelper : none);
    s.sendNext(ca ? ca->animationForHands : none);
    s.sendNext(ca ? ca->activeWeapon : none);
    s.sendNext(ca ? ca->animationType : none);
    s.sendNext(IsSpawnProtected);
}

void PlayerNetworkController::readState(StateStream& s) {
    Vec3 pos, lookPos;
    Quat rot, lookRot;
    std::string name, team, anim, hands, weapon, kind;
    bool protectedFlag = true;
    // The chain stops at the first failed receive, leaving the remaining locals unfilled. That is
    // why the fault test below looks at typed before it judges any value.
    bool typed = s.receive(pos) && s.receive(rot) && s.receive(name) && s.receive(lookPos) &&
                 s.receive(lookRot) && s.receive(team) && s.receive(anim) && s.receive(hands) &&
                 s.receive(weapon) && s.receive(kind) && s.receive(protectedFlag);
    const char* fault = !typed                              ? "a value is missing or of the wrong type"
                        : !player::isValidPosition(pos)     ? "the position is not a place on the map"
                        : !player::isValidRotation(rot)     ? "the rotation is not a rotation"
                        : !player::isValidPosition(lookPos) ? "the look target is not a place on the map"
                        : !player::isValidRotation(lookRot) ? "the look target's rotation is not a rotation"
                                                            : nullptr;
    // Nothing has been stored up to here, so a dropped state leaves the body easing toward the
    // last good one.
    if (fault) {
        log().error("State of player body '" + gameObject().name() + "' from player " +
                    std::to_string(s.info().sender.actor) + " dropped: " + fault);
        return;
    }
    correctPlayerPos = pos;
    // The check accepts any rotation whose squared length exceeds a tiny minimum, so the length is
    // brought to one here: (0, 0, 0, 2) passes and is stored as (0, 0, 0, 1).
    correctPlayerRot = rot.normalized();
    PlayerName = std::move(name);
    lookTargetPos = lookPos;
    lookTargetRot = lookRot.normalized();
    // States arrive repeatedly with the same team, so the teammate rule is marked for judging only
    // on a real change. The comparison has to come before the move.
    if (team != playerTeam) {
        playerTeam = std::move(team);
        teamDirty_ = true;
    }
    // These names are only stored. The remote frame compares them with the ones in use and
    // switches animation or weapon model when they differ.
    currentAnimation = std::move(anim);
    blendedAnimation = std::move(hands);
    currentWeaponName = std::move(weapon);
    animType = std::move(kind);
    IsSpawnProtected = protectedFlag;
}

// ---------------------------------------------------------------- shots

void PlayerNetworkController::SyncWeaponsRPC(const std::string& functionName, float value,
                                             const RpcInfo& info) {
    if (info.sender != ownerPlayer()) {
        log().error("SyncWeaponsRPC on '" + gameObject().name() + "' dropped: player " +
                    std::to_string(info.sender.actor) + " does not own the body");
        return;
    }
    bool known = false;
    // The match is exact and case-sensitive, against the same constants that the four sync methods
    // below send.
    for (const char* f :
         {WeaponSync::MachineGun, WeaponSync::ShotGun, WeaponSync::GrenadeLauncher, WeaponSync::Knife})
        known = known || functionName == f;
    if (!known) {
        log().error("SyncWeaponsRPC on '" + gameObject().name() + "' dropped: '" + functionName +
                    "' is not a weapon-sync method");
        return;
    }
    // weaponModel() sets this reference when a model's name matches the streamed weapon. Until
    // then a shot that arrives is ignored without an error.
    if (GameObject* weapon = currentActiveWeapon.get()) weapon->sendMessage(functionName, Value(value));
}

// Leaves out the calling client. The two values must stay in the order and types of
// SyncWeaponsRPC's first two parameters.
void PlayerNetworkController::relayShot(const char* function, float value) {
    if (NetBinding* net = NetBinding::of(engine()))
        net->rpc(&gameObject(), RemoteCalls::SyncWeaponsRPC, net::RpcTarget::Others,
                 {Value(std::string(function)), Value(value)});
}

void PlayerNetworkController::syncMachineGun(float errorAngle) {
    relayShot(WeaponSync::MachineGun, errorAngle);
}
void PlayerNetworkController::syncShotGun(int fractions) {
    // The call carries a single float, so the count is converted: 8 fractions travel as 8.0.
    relayShot(WeaponSync::ShotGun, float(fractions));
}
void PlayerNetworkController::syncGrenadeLauncher(float initialSpeed) {
    relayShot(WeaponSync::GrenadeLauncher, initialSpeed);
}
void PlayerNetworkController::syncKnife() {
    // A knife has no parameter; the zero only fills the float slot of the shared call.
    relayShot(WeaponSync::Knife, 0.0f);
}

// ---------------------------------------------------------------- vehicles

void PlayerNetworkController::SetOnVehicle() {
    // TeleportPosition() is the counterpart: it turns the same controller, renderer and hit-box
    // objects back on.
    if (CharacterController* cc = controller_.get()) cc->setEnabled(false);
    if (Renderer* r = ModelRenderer.get()) r->setEnabled(false);
    for (const ObjectRef& o : objectsToShiftOnEnterExitVehicle)
        if (GameObject* obj = o.get()) obj->setActive(false);
}

void PlayerNetworkController::TeleportPosition(Vec3 newPos) {
    // The body is moved while the controller is still off after SetOnVehicle(), so the controller
    // comes back already at the new place.
    transform().setPosition(newPos);
    if (CharacterController* cc = controller_.get()) cc->setEnabled(true);
    if (Renderer* r = ModelRenderer.get()) r->setEnabled(true);
    for (const ObjectRef& o : objectsToShiftOnEnterExitVehicle)
        if (GameObject* obj = o.get()) obj->setActive(true);
}

} // namespace brix
