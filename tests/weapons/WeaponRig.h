// A small shooting range for the weapon tests: clients of the harness with a floor, a wall 10 m
// ahead and the scene's game resources, and a player made from a test template that the test
// fills with weapons: a walking root (controller and motor), the view "MainCamera" with its
// vertical look, and under it the weapon holder. Bullets, pellets and strikes come from test
// templates of the real bullet component, slow enough to be counted where they fly.
#pragma once

#include "support/Harness.h"

#include <string>
#include <vector>

namespace brix {
class CharacterMotor;
class WeaponManager;
class WeaponScript;
} // namespace brix

namespace brix::test {

// One weapon of a test holder: its object name (also its weaponName unless `fields` sets
// another), its kind and the rest of its WeaponScript fields as JSON members ("\"singleFire\": true").
struct TestWeapon {
    std::string name;
    int kind = 0;
    std::string fields;
    std::string extraComponents; // JSON objects appended to the weapon's components
    std::string extraChildren;   // JSON objects appended to the weapon's children
};

class WeaponRig {
public:
    static constexpr const char* kBullet = "Test/Bullet";
    static constexpr const char* kFastBullet = "Test/FastBullet";
    static constexpr const char* kStrike = "Test/Strike";
    static constexpr const char* kGrenade = "Test/Grenade";
    static constexpr const char* kPlayer = "Test/Player";

    explicit WeaponRig(int clients = 1, Harness::Options options = {});

    Harness& h() { return h_; }
    Engine& engine(int i = 0) { return h_.engine(i); }
    Input& input(int i = 0) { return h_.input(i); }

    // Adds the player template with these weapons (slot order) on every client.
    void definePlayer(const std::vector<TestWeapon>& weapons, const std::string& motorFields = {});
    // Adds any template on every client.
    void defineTemplate(const std::string& path, const std::string& json);
    // Makes the player on client i at `feet`, facing +z.
    GameObject* spawn(int i = 0, Vec3 feet = {0, 0, 0});

    WeaponManager* holder(int i = 0);
    WeaponScript* weapon(const std::string& name, int i = 0);
    CharacterMotor* motor(int i = 0);

    // Bullets alive on client i (the slow test bullets live far longer than any test).
    int bulletsAlive(int i = 0);
    // Frames of the harness; `tick` runs one frame of client 0 alone with its own length.
    void step(int frames = 1) { h_.step(frames); }
    void tick(float dt, int i = 0) { engine(i).tick(dt); }

private:
    Harness h_;
    std::vector<ObjectRef> players_;
};

} // namespace brix::test
