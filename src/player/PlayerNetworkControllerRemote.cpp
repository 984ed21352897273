// PlayerNetworkController: what a remote body does each frame, in order: it eases toward the
// streamed pose, takes the owner's name, judges whether its player is a teammate (when the
// teams or the mode's rule could have changed), and plays the owner's body animation, arm
// animation and weapon model.
#include "lobby/room_properties.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"
#include "player/PlayerRules.h"

#include <algorithm>

namespace brix {

void PlayerNetworkController::remoteUpdate() {
    followStream(time().deltaTime);
    if (gameObject().name() != PlayerName) gameObject().setName(PlayerName);
    if (teamDirty_) judgeTeammate();
    bodyAnimation();
    armAnimation();
    weaponModel();
}

void PlayerNetworkController::followStream(float dt) {
    const float t = mathf::clamp(8.0f * dt, 0.0f, 1.0f);
    Transform& tr = transform();
    tr.setPosition(Vec3::lerp(tr.position(), correctPlayerPos, t));
    tr.setRotation(Quat::lerp(tr.rotation(), correctPlayerRot, 8.0f * dt));
    if (GameObject* look = lookTarget.get()) {
        Transform& lt = look->transform();
        lt.setPosition(Vec3::lerp(lt.position(), lookTargetPos, t));
        lt.setRotation(lookTargetRot);
    }
}

// Teammates take no damage from this client and show their name tag. Judged again when this
// player's team arrives or changes, or the local player's team changes.
void PlayerNetworkController::judgeTeammate() {
    teamDirty_ = false;
    net::RoomClient* c = match::roomClient(engine());
    const RoomMultiplayerMenu* m = rmm.get();
    std::string localTeam = c ? std::string(match::localTeamName(*c)) : std::string();
    player::TeammateRule rule = player::teammateRule(m ? m->gameMode : std::string(), playerTeam, localTeam);
    Component* tag = drawPlayerName.getBase();
    if (rule.teamMode) {
        if (PlayerDamage* pd = playerDamage.get()) pd->disableDamage = rule.teammate;
        if (tag) tag->setEnabled(rule.teammate);
    } else if (tag) {
        tag->setEnabled(false);
    }
}

void PlayerNetworkController::OnPlayerPropertiesUpdate(const net::PropertiesUpdate& change) {
    if (!change.has(lobby::PlayerProps::TeamName)) return;
    net::RoomClient* c = match::roomClient(engine());
    if (c && change.player == c->localPlayer()) teamDirty_ = true;
}

void PlayerNetworkController::bodyAnimation() {
    Animation* anim = bodyAnimation_.get();
    if (!anim) return;
    if (currentAnimation != MovementAnimation) {
        MovementAnimation = currentAnimation;
        movementState_ = anim->handle(MovementAnimation);
        if (AnimationState* s = anim->state(movementState_)) {
            if (animType == "Walking")
                s->speed = animationSpeed.walkSpeed;
            else if (animType == "Running")
                s->speed = animationSpeed.runSpeed;
            else if (animType == "Crouch")
                s->speed = animationSpeed.crouchSpeed;
            else if (animType == "Prone")
                s->speed = animationSpeed.proneSpeed;
            s->layer = 1;
            s->wrapMode = WrapMode::Loop;
        }
    }
    anim->crossFade(movementState_); // nothing when there is no such animation
}

void PlayerNetworkController::armAnimation() {
    Animation* anim = bodyAnimation_.get();
    if (!anim) return;
    if (blendedAnimation != currentBlendedAnimation) {
        currentBlendedAnimation = blendedAnimation;
        bool mixed = std::find(mixedAnimations.begin(), mixedAnimations.end(), currentBlendedAnimation) !=
                     mixedAnimations.end();
        armState_ = currentBlendedAnimation != "Null" ? anim->handle(currentBlendedAnimation) : AnimationHandle{};
        AnimationState* s = anim->state(armState_);
        // Restricted to the arms the first time only; later switches reuse it as it is.
        if (s && !mixed) {
            s->layer = 4;
            s->wrapMode = WrapMode::Loop;
            if (GameObject* r = shoulderR.get()) s->addMixingTransform(r->transform());
            if (GameObject* l = shoulderL.get()) s->addMixingTransform(l->transform());
            mixedAnimations.push_back(currentBlendedAnimation);
        }
    }
    anim->play(armState_); // nothing for "Null" or a name the body lacks
}

void PlayerNetworkController::weaponModel() {
    if (currentWeaponName == prevWeap) return;
    if (GameObject* holder = thirdPersonWeapons.get())
        for (const auto& model : holder->children()) {
            bool shown = model->name() == currentWeaponName;
            model->setActive(shown);
            if (shown) currentActiveWeapon = model.get();
        }
    prevWeap = currentWeaponName;
}

} // namespace brix
