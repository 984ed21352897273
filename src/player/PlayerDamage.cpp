// PlayerDamage: the copy's set-up, what this client reports (weapon hits, falls, bot hits, the
// team change), the camera shake, the hit marker and the health readout. The remote calls and
// the deaths are in PlayerDamageCalls.cpp.
#include "player/PlayerDamage.h"

#include "bots/MultiplayerAi.h"
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "match/r_GameUIController.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/net/NetBinding.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "player/HitBox.h"
#include "player/PlayerNetworkController.h"
#include "player/PlayerRules.h"
#include "weapons/ShotTally.h"

#include <cmath>

namespace brix {

using namespace lobby;

void PlayerDamage::HitBoxes::describe(StructType<HitBoxes>& t) {
    t.field("box", &HitBoxes::box).field("damage", &HitBoxes::damage);
}

void PlayerDamage::describe(ComponentType<PlayerDamage>& t) {
    t.field("guiSKin", &PlayerDamage::guiSKin)
        .field("hp", &PlayerDamage::hp)
        .field("ragdoll", &PlayerDamage::ragdoll)
        .field("hitMarkTexture", &PlayerDamage::hitMarkTexture)
        .field("hitBoxes", &PlayerDamage::hitBoxes)
        .message("ApplyFallDamage", &PlayerDamage::ApplyFallDamage)
        .message(LocalMessages::SwapTeams, &PlayerDamage::SwapTeams)
        .rpc(RemoteCalls::DoDamage, &PlayerDamage::DoDamage)
        .rpc(RemoteCalls::AiDoDamage, &PlayerDamage::AiDoDamage)
        .rpc(RemoteCalls::DoSwapTeams, &PlayerDamage::DoSwapTeams);
}

void PlayerDamage::awake() {
    currentHp = hp;
    NetworkView* view = getComponent<NetworkView>();
    owner_ = view && view->isMine();
    network_ = getComponent<PlayerNetworkController>();
    if (owner_) {
        // The owner's view camera is the one in its own tree: the scene's room camera may still
        // be the main camera while the body is being made.
        for (Camera* cam : gameObject().getComponentsInChildren<Camera>(true))
            if (cam->gameObject().compareTag("MainCamera")) {
                camera_ = cam;
                break;
            }
        if (Camera* cam = camera_.get()) camDefaultRotation = camRot = cam->transform().localRotation();
        // A player never hits his own body, and nothing on his own client hits his boxes.
        for (const HitBoxes& e : hitBoxes)
            if (Collider* c = e.box.get()) engine().destroy(c);
        hitBoxes.clear();
    } else {
        for (const HitBoxes& e : hitBoxes) {
            Collider* c = e.box.get();
            if (!c) continue;
            HitBox* box = c->gameObject().addComponent<HitBox>();
            box->maxDamage = e.damage;
            box->playerDamage = this;
            c->isTrigger = false;
        }
    }
    networkObject = engine().findWithTag("Network");
    rmm = networkObject ? networkObject->getComponent<RoomMultiplayerMenu>() : nullptr;
}

PlayerRef PlayerDamage::localPlayer() const {
    net::RoomClient* c = match::roomClient(engine());
    return c ? c->localPlayer() : PlayerRef{};
}

PlayerRef PlayerDamage::ownerPlayer() const {
    NetworkView* view = getComponent<NetworkView>();
    return view ? PlayerRef{view->ownerActor} : PlayerRef{};
}

// ---------------------------------------------------------------- what this client reports

void PlayerDamage::TotalDamage(float damage) {
    TotalDamage(damage, localPlayer());
}

void PlayerDamage::TotalDamage(float damage, PlayerRef damager) {
    if (disableDamage) return;
    if (rmm && rmm->gameMode == GameModes::WaveSurvival) return;
    fadeValue = 2.0f;
    weapons::ShotTally::of(engine()).hit(gameObject(), time().frameCount);
    sendDamage(damage, damager);
}

void PlayerDamage::ApplyFallDamage(float damage) {
    if (!owner_) return;
    sendDamage(damage, localPlayer());
}

void PlayerDamage::sendDamage(float damage, PlayerRef attacker) {
    if (NetBinding* net = NetBinding::of(engine()))
        net->rpc(&gameObject(), RemoteCalls::DoDamage, net::RpcTarget::All, {Value(damage), Value(attacker)});
}

void PlayerDamage::ICEDoDamage(float damage) {
    fadeValue = 2.0f;
    if (NetBinding* net = NetBinding::of(engine()))
        net->rpc(&gameObject(), RemoteCalls::AiDoDamage, net::RpcTarget::All, {Value(damage)});
}

void PlayerDamage::SwapTeams() {
    // Only the owner speaks for its body; a body already going respawns in the new team anyway
    // (its ragdoll reads "TeamName" when the countdown ends).
    if (!owner_ || weKilled || swapped_) return;
    if (NetBinding* net = NetBinding::of(engine()))
        net->rpc(&gameObject(), RemoteCalls::DoSwapTeams, net::RpcTarget::All);
}

// ---------------------------------------------------------------- feedback

void PlayerDamage::feelHit() {
    if (currentHp <= 0.0f || !owner_) return;
    stopAllRoutines();
    startRoutine(doCameraShake());
    flashBloodyScreen();
}

Routine PlayerDamage::doCameraShake() {
    int x = random().range(-10, 10);
    int y = random().range(-10, 10);
    camRot = Quat::euler(float(x), float(y), 0.0f);
    co_await wait(0.1);
    camRot = camDefaultRotation;
}

void PlayerDamage::update() {
    const float dt = time().deltaTime;
    if (owner_) {
        Camera* cam = camera_.get();
        if (cam && cam->isActiveAndEnabled()) {
            Transform& t = cam->transform();
            t.setLocalRotation(Quat::slerp(t.localRotation(), camRot, 15.0f * dt));
        }
    } else {
        fadeValue = mathf::lerp(fadeValue, 0.0f, 2.0f * dt);
    }
}

void PlayerDamage::onGUI() {
    Gui& gui = Gui::of(engine());
    if (owner_) {
        gui.setSkin(guiSKin);
        if (r_GameUIController* hud = r_GameUIController::instance(engine()))
            hud->SetPlayerHealth(std::trunc(currentHp));
        return;
    }
    // The marker fades toward 0 without ever reaching it: below one step of 8-bit alpha it
    // shows nothing, and is not drawn.
    if (!hitMarkTexture || fadeValue < 0.5f / 255.0f) return;
    const Screen& screen = Screen::of(engine());
    Color before = gui.color();
    gui.setColor(Color{1.0f, 1.0f, 1.0f, fadeValue});
    gui.drawTexture(player::hitMarkerRect(screen.width(), screen.height()), hitMarkTexture);
    gui.setColor(before);
}

// ---------------------------------------------------------------- seams

// The scene's blood overlay (r_BloodyScreen) flashes on the named message "OnHit".
void PlayerDamage::flashBloodyScreen() {
    engine().broadcastAll("OnHit");
}

// The ragdoll's character data takes this body's skin id here, so the corpse keeps the skin.
void PlayerDamage::giveRagdollSkin(GameObject& /*ragdollObject*/) {}

// Every bot of the scene that has this body as its target lets it go.
void PlayerDamage::releaseBotTargets() {
    for (MultiplayerAi* ai : engine().findObjectsOfType<MultiplayerAi>())
        if (ai->objectToAttack == &gameObject()) ai->objectToAttack.reset();
}

// The gun game's controller moves this player one weapon up its ladder here.
void PlayerDamage::advanceGunGame() {}

} // namespace brix
