// How a pilot's player handles its weapons, by the controls a person uses: the left mouse button
// fires (held down for an automatic weapon; pressed shot by shot, at a person's pace, for one
// that fires a round a press, as knives, pump shotguns and launchers do), R reloads (once the
// magazine is empty, or a part-used one when no enemy has been about for a while), the number
// keys and the scroll wheel change weapons: now and then while no enemy is about, and at once
// when the held one is empty with nothing left to load. It reads the weapons as a person reads
// them off the HUD (the held weapon, its magazine and reserve, which weapons the room lets the
// player take) and never writes them. In the gun game the weapon is the ladder's: it only fires
// and reloads. Its chances come from the client's seeded random source.
#pragma once

#include "platform/core/Handles.h"
#include "platform/input/Input.h"

namespace brix {

class Engine;
class GameObject;
class Random;
class WeaponManager;
class WeaponScript;

class PilotWeapon {
public:
    // A person's fastest pace of presses on a weapon that fires a round a press, seconds.
    static constexpr float kTapPace = 0.15f;
    // Seconds without an enemy before a part-used magazine is topped up.
    static constexpr float kIdleReload = 1.5f;
    // Seconds between two changes of weapon for their own sake.
    static constexpr float kVarietyEvery[2] = {20.0f, 45.0f};

    struct Keys {
        bool fire = false;      // the left mouse button is down this frame
        Key press = Key::None;  // a key pressed for one frame: R, or the number key of a weapon
        float wheel = 0.0f;     // "Mouse ScrollWheel" this frame: one notch up or down, or none
    };

    explicit PilotWeapon(Engine& engine) : engine_(engine) {}

    // Takes up the weapons of a new body (the holder found once).
    void takeBody(GameObject& body);
    // The controls for the next frame of `dt` seconds. `onTarget`: the crosshair is on an enemy
    // it may shoot; `engaged`: an enemy is about.
    Keys decide(float dt, bool onTarget, bool engaged, Random& random);

    // Metres the held weapon reaches: the knife's strike, or no limit for a gun.
    float reach() const;
    // The weapon in hand (nullptr without a body, or when the holder holds none).
    WeaponScript* held() const;

private:
    struct Rounds {
        int magazine = 0, capacity = 0, reserve = 0;
        bool reloadKey = false; // R loads it (machine guns and shotguns)
    };
    static Rounds roundsOf(const WeaponScript& w);
    static bool hasRounds(const WeaponScript& w);
    static bool automatic(const WeaponScript& w);
    static float paceOf(const WeaponScript& w);
    static bool melee(const WeaponScript& w);
    // A slot whose key the holder would take, with rounds left, other than the one in hand; guns
    // before knives. -1 when there is none.
    int pickSlot(Random& random) const;
    bool gunGame() const;

    Engine& engine_;
    ComponentRef<WeaponManager> holder_;
    bool down_ = false;        // the button was down in the frame decided last
    float sinceTap_ = 10.0f;   // seconds since the last press of a weapon fired shot by shot
    float sinceReload_ = 10.0f; // seconds since R was last pressed
    float idleFor_ = 0.0f;     // seconds since an enemy was last about
    float settleFor_ = 0.0f;   // seconds a change of weapon still takes
    float varietyIn_ = 0.0f;   // seconds until the next change for its own sake
};

} // namespace brix
