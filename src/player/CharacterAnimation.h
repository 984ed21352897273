// The owner's half of the body animation: after each frame's updates it picks the body clip
// from the character motor's state and the movement keys (standing, walking, running, jumping,
// crouching; prone changes nothing) and cross-fades the animation player on its own object to
// it, and picks the arm pose of the selected weapon. The names it records travel in the body's
// state stream, and each remote copy plays them (PlayerNetworkController). It sits on an object
// of the player template that is active on the owner's copy only.
#pragma once

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationState.h"
#include "platform/core/ComponentType.h"

#include <string>
#include <vector>

namespace brix {

class Animation;
class CharacterMotor;

class CharacterAnimation : public Component {
public:
    enum class Action { Stand = 0, Crouch = 1, Prone = 2, Fire = 3, Reload = 4 };

    // The clips, addressed by their names on the animation player.
    struct animations {
        AnimationClipRef jumpPose, stayIdle, crouchIdle, walkFront, walkBack, walkLeft, walkRight, runFront,
            crouchFront, crouchLeft, crouchRight, crouchBack, pistolIdle, knifeIdle, gunIdle;
        static void describe(StructType<animations>& t);
    };

    std::string animationSyncHelper;
    std::string animationForHands;
    std::string activeWeapon;
    std::string animationType;
    ObjectRef weaponManager; // the object of the player's weapon inventory
    Action action = Action::Stand;
    animations Animations;
    // The weapons (their objects) whose kind selects the arm pose.
    std::vector<ObjectRef> twoHandedWeapons, pistols, knivesNades;
    ComponentRef<CharacterMotor> fpsController;

    void start() override;
    void lateUpdate() override;

    static void describe(ComponentType<CharacterAnimation>& t);

private:
    void crossFade(const AnimationClipRef& clip);
    void armPoseStep();
    // The selected weapon of the inventory and its name; nullptr while none is selected.
    GameObject* selectedWeapon(std::string& weaponName) const;

    ComponentRef<Animation> animation_;
    // The state of the clip last cross-faded to, so the same clip every frame is no search.
    AnimationClipRef fadedClip_;
    AnimationHandle fadedState_;
};

} // namespace brix
