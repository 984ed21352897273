/*
 * Turns the motor's state, the movement keys and the selected weapon into clip choices, while the
 * rules that decide live in PlayerRules. Body clips are both played here and recorded by name in
 * animationSyncHelper; arm poses are only recorded, in animationForHands. lateUpdate() does the
 * body first and the arms after, because the arm pose depends on the action set earlier in the
 * same call. An Unchanged or None answer from the rules leaves the previous names standing.
 */
#include "player/CharacterAnimation.h"

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/physics/CharacterMotor.h"
#include "player/PlayerRules.h"
#include "weapons/WeaponManager.h"
#include "weapons/WeaponScript.h"

#include <algorithm>

namespace brix {

void CharacterAnimation::animations::describe(StructType<animations>& t) {
    t.field("jumpPose", &animations::jumpPose)
        .field("stayIdle", &animations::stayIdle)
        .field("crouchIdle", &animations::crouchIdle)
        .field("walkFront", &animations::walkFront)
        .field("walkBack", &animations::walkBack)
        .field("walkLeft", &animations::walkLeft)
        .field("walkRight", &animations::walkRight)
        .field("runFront", &animations::runFront)
        .field("crouchFront", &animations::crouchFront)
        .field("crouchLeft", &animations::crouchLeft)
        .field("crouchRight", &animations::crouchRight)
        .field("crouchBack", &animations::crouchBack)
        .field("pistolIdle", &animations::pistolIdle)
        .field("knifeIdle", &animations::knifeIdle)
        .field("gunIdle", &animations::gunIdle);
}

void CharacterAnimation::describe(ComponentType<CharacterAnimation>& t) {
    t.field("weaponManager", &CharacterAnimation::weaponManager)
        .field("Animations", &CharacterAnimation::Animations)
        .field("twoHandedWeapons", &CharacterAnimation::twoHandedWeapons)
        .field("pistols", &CharacterAnimation::pistols)
        .field("knivesNades", &CharacterAnimation::knivesNades);
}

void CharacterAnimation::start() {
    GameObject* root = &gameObject();
    // The motor sits on the topmost object, so climb until there is no parent.
    while (root->parent())
        root = root->parent();
    fpsController = root->getComponent<CharacterMotor>();
    animation_ = getComponent<Animation>();
    if (Animation* anim = animation_.get()) {
        const animations& a = Animations;
        // Only the standing and moving clips are set to loop; the jump pose and the three arm
        // poses keep the wrap mode they have. Clips that are unassigned or have no state on the
        // player are skipped.
        for (const AnimationClipRef* clip :
             {&a.stayIdle, &a.crouchIdle, &a.walkFront, &a.walkBack, &a.walkLeft, &a.walkRight, &a.runFront,
              &a.crouchFront, &a.crouchLeft, &a.crouchRight, &a.crouchBack})
            if (*clip)
                if (AnimationState* s = anim->state((*clip)->name)) s->wrapMode = WrapMode::Loop;
    }
    // Gives animationForHands a value before the first lateUpdate(), with the action still at its
    // initial Stand.
    if (weaponManager) armPoseStep();
}

// Called every frame with the current choice, not just on a change. An unassigned clip is ignored
// entirely, so the previous clip and recorded name stay.
void CharacterAnimation::crossFade(const AnimationClipRef& clip) {
    if (!clip) return;
    if (Animation* anim = animation_.get()) {
        // The lookup by name happens only when the clip differs from the last one; repeats reuse
        // the stored handle.
        if (clip != fadedClip_) {
            fadedClip_ = clip;
            fadedState_ = anim->handle(clip->name);
        }
        anim->crossFade(fadedState_, 0.2f);
    }
    // Recorded even when there is no animation player here, since the name is independent of local
    // playback. The comparison avoids rewriting an equal string each frame.
    if (animationSyncHelper != clip->name) animationSyncHelper = clip->name;
}

void CharacterAnimation::lateUpdate() {
    const CharacterMotor* motor = fpsController.get();
    // Without a motor nothing is updated, the arm pose included.
    if (!motor) return;
    std::string weaponName;
    // With no weapon selected, activeWeapon keeps the last name it held.
    if (selectedWeapon(weaponName)) activeWeapon = weaponName;
    // Crouch is tested first, so it wins if both flags are set. Fire and Reload are not assigned
    // here.
    action = motor->crouch ? Action::Crouch : motor->prone ? Action::Prone : Action::Stand;

    const Input& in = input();
    // Filled by position, so the order must match the fields of MotorView: motor flags first, then
    // the keys W, A, S, D.
    player::MotorView view{motor->crouch,     motor->prone,      motor->grounded,
                           motor->Walking,    motor->Running,    in.getKey(Key::W),
                           in.getKey(Key::A), in.getKey(Key::S), in.getKey(Key::D)};
    player::BodyChoice choice = player::bodyChoice(view);
    switch (choice.kind) {
    case player::MoveKind::Walking:
        animationType = "Walking";
        break;
    case player::MoveKind::Running:
        animationType = "Running";
        break;
    case player::MoveKind::Crouch:
        animationType = "Crouch";
        break;
    // The movement label from an earlier frame stays, independently of whether a clip is chosen
    // below.
    case player::MoveKind::Unchanged:
        break;
    }
    const animations& a = Animations;
    using C = player::BodyClip;
    // The rules name a clip by enum so that they need no animation assets; this maps each value to
    // the assigned clip.
    switch (choice.clip) {
    case C::None:
        break;
    case C::jumpPose:
        crossFade(a.jumpPose);
        break;
    case C::stayIdle:
        crossFade(a.stayIdle);
        break;
    case C::walkFront:
        crossFade(a.walkFront);
        break;
    case C::walkBack:
        crossFade(a.walkBack);
        break;
    case C::walkLeft:
        crossFade(a.walkLeft);
        break;
    case C::walkRight:
        crossFade(a.walkRight);
        break;
    case C::runFront:
        crossFade(a.runFront);
        break;
    case C::crouchIdle:
        crossFade(a.crouchIdle);
        break;
    case C::crouchFront:
        crossFade(a.crouchFront);
        break;
    case C::crouchLeft:
        crossFade(a.crouchLeft);
        break;
    case C::crouchRight:
        crossFade(a.crouchRight);
        break;
    case C::crouchBack:
        crossFade(a.crouchBack);
        break;
    }
    armPoseStep();
}

void CharacterAnimation::armPoseStep() {
    std::string weaponName;
    GameObject* weapon = selectedWeapon(weaponName);
    // Matches by object identity, not by weapon name, so a weapon has to be in one of the lists to
    // affect the pose. With nothing selected all three answers are false.
    auto holds = [weapon](const std::vector<ObjectRef>& list) {
        return weapon && std::find(list.begin(), list.end(), ObjectRef(weapon)) != list.end();
    };
    const animations& a = Animations;
    // An unassigned clip gives an empty name, which replaces the old one; crossFade() by contrast
    // keeps the old name.
    auto nameOf = [](const AnimationClipRef& c) { return c ? c->name : std::string(); };
    switch (player::armPose(action == Action::Prone, holds(twoHandedWeapons), holds(pistols),
                            holds(knivesNades))) {
    case player::ArmPose::Unchanged:
        break;
    case player::ArmPose::Null:
        // This is the literal text "Null", distinct from the empty string an unassigned clip
        // gives.
        animationForHands = "Null";
        break;
    case player::ArmPose::gunIdle:
        animationForHands = nameOf(a.gunIdle);
        break;
    case player::ArmPose::pistolIdle:
        animationForHands = nameOf(a.pistolIdle);
        break;
    case player::ArmPose::knifeIdle:
        animationForHands = nameOf(a.knifeIdle);
        break;
    }
}

// The weapon inventory's selected weapon: its object and its weaponName.
GameObject* CharacterAnimation::selectedWeapon(std::string& weaponName) const {
    // Looked up afresh on each call, so a changed selection shows at once. A missing object,
    // inventory or selection all end in nullptr with weaponName left untouched.
    const WeaponManager* inventory = weaponManager ? weaponManager->getComponent<WeaponManager>() : nullptr;
    const WeaponScript* weapon = inventory ? inventory->SelectedWeapon.get() : nullptr;
    if (!weapon) return nullptr;
    weaponName = weapon->weaponName;
    return &weapon->gameObject();
}

} // namespace brix
