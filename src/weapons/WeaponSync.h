// Draws the shots of a weapon that this client does not fire itself: it sits on each
// third-person weapon model (the weapon a remote player's body carries) and on each bot weapon.
// The player's replication component hands it the owner's shot notices as named messages
// ("syncMachineGun", "syncShotGun", "syncGrenadeLauncher", "syncKnife" with one number); bots
// pull its trigger through Fire. It makes bullet copies that deal no damage (doDamage off),
// launcher projectiles whose explosions deal none, the sound, the muzzle flash and the ejected
// shell, all from its copy of the first-person weapon's configuration.
//
// The number of a notice comes from another client: a value that is not finite, or a pellet
// count or launch speed beyond what any weapon fires, is dropped with an error.
#pragma once

#include "platform/core/ComponentType.h"

namespace brix {

class Renderer;
class WeaponScript;

class WeaponSync : public Component {
public:
    // Largest pellet count and launch speed (units per second) a notice may ask for.
    static constexpr float kMaxPellets = 64.0f;
    static constexpr float kMaxLaunchSpeed = 1000.0f;

    ComponentRef<WeaponScript> firstPersonWeapon;
    ObjectRef firePoint;
    TemplateRef bullet;
    ComponentRef<Renderer> muzzleFlash;
    TemplateRef projectile;
    AudioClipRef fireAudio;
    bool canEject = false;
    ObjectRef ejectionPort;
    TemplateRef shellTemplate;
    float horizontalForce = 50.0f;
    float verticalForce = 100.0f;

    void awake() override;

    // The shot notices (messages and methods).
    void syncMachineGun(float errorAngle);
    void syncShotGun(float fractions);
    void syncGrenadeLauncher(float initialSpeed);
    void syncKnife(float temp);
    // The bots' trigger.
    void Fire(bool firedByAi = false);

    static void describe(ComponentType<WeaponSync>& t);

private:
    // A shot stops the flash and shell of the one before (those of a routine of this component).
    void machineGunShot(float errorAngle, bool firedByAi);
    void shotGunShot(float fractions, bool firedByAi);
    void grenadeLauncherShot(float initialSpeed);
    void knifeOneHit();
    // The flash and the shell after a bullet shot.
    Routine flashAndShell();
    void ejectShell();
    void playShot();
    GameObject* shooterRoot();
    Transform& muzzle();
    // A notice's number, or nothing (with an error) when it is not finite or not in [lo, hi].
    bool accept(const char* notice, float value, float lo, float hi);

    ComponentRef<class AudioSource> audio_;
};

} // namespace brix
