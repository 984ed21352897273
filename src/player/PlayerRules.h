// The player's pure rules, kept apart from the scene so they are tested on their own: which
// values from the network are sane, when a hit kills, where the hit marker sits, which body
// clip the owner's motor state asks for, which arm pose a weapon takes and who counts as a
// teammate. PlayerDamage, PlayerNetworkController and CharacterAnimation call these; nothing
// here touches the engine.
#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

#include <optional>
#include <string_view>

namespace brix::player {

// ---- values from other clients
// A damage is a finite number of at least 0.
bool isValidDamage(float damage);
// No map reaches this far from the origin on any axis; a position beyond it is garbage.
inline constexpr float kMaxCoordinate = 1000.0f;
bool isValidPosition(Vec3 p);
// A rotation is finite and not degenerate (it can be normalised).
bool isValidRotation(Quat q);

// ---- death thresholds
// A player's hit kills only below 0: a hit that leaves exactly 0 health does not.
inline bool playerHitKills(float healthAfter) {
    return healthAfter < 0.0f;
}
// A bot's hit kills at 0 already. A living copy left at exactly 0 by a player's hit is killed by
// the next bot hit too (else it would be out of the bots' reach for good).
inline bool botHitKills(float healthAfter) {
    return healthAfter <= 0.0f;
}

// ---- the hit marker: a square of side H/15 rounded up to an even number, centred on the screen
Rect hitMarkerRect(int screenWidth, int screenHeight);

// ---- the owner's body animation
enum class BodyClip {
    None,
    jumpPose,
    stayIdle,
    walkFront,
    walkBack,
    walkLeft,
    walkRight,
    runFront,
    crouchIdle,
    crouchFront,
    crouchLeft,
    crouchRight,
    crouchBack
};
enum class MoveKind { Unchanged, Walking, Running, Crouch };

struct MotorView {
    bool crouch = false, prone = false, grounded = false, walking = false, running = false;
    bool w = false, a = false, s = false, d = false; // movement keys held
};
struct BodyChoice {
    BodyClip clip = BodyClip::None; // None: no cross-fade this frame
    MoveKind kind = MoveKind::Unchanged;
    bool operator==(const BodyChoice&) const = default;
};
// Crouching wins over prone; prone changes nothing.
BodyChoice bodyChoice(const MotorView& m);

// The arm pose of the selected weapon: which list holds it decides; none of them leaves it.
enum class ArmPose { Unchanged, Null, gunIdle, pistolIdle, knifeIdle };
ArmPose armPose(bool prone, bool twoHanded, bool pistol, bool knifeOrNade);

// ---- teammates, judged on each client for every remote player
struct TeammateRule {
    bool teamMode = false; // the mode has teams whose members spare each other
    bool teammate = false; // with teamMode: same team as the local player
};
TeammateRule teammateRule(std::string_view mode, std::string_view playerTeam, std::string_view localTeam);

} // namespace brix::player
