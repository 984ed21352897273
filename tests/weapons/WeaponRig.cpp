/*
 * Builds the shooting range out of JSON text: the constructor registers the projectile templates
 * and loads the scene on each client, definePlayer assembles a player template around the given
 * weapons, and spawn instantiates it. The order matters, since spawn needs the template
 * definePlayer registers. The lookups holder, weapon and motor then work on the player last
 * spawned on that client.
 */
#include "weapons/WeaponRig.h"

#include "platform/physics/CharacterMotor.h"
#include "weapons/Bullet.h"
#include "weapons/WeaponManager.h"
#include "weapons/WeaponScript.h"

#include <gtest/gtest.h>

namespace brix::test {

namespace {

// The floor's top lies at y = 0 (centre -0.5, height 1), level with spawn's default feet. The wall
// covers y 0 to 4 and its near face is at z = 9.5.
const char* const kRange = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Wall", "tag": "Zombie", "position": [0, 2, 10], "components": [{"type": "BoxCollider", "size": [20, 4, 1]}]},
  {"name": "Resources", "components": [{"type": "GameResources"}]}
]})";

// Text is spliced in unescaped, so names must need no escaping and the optional parts must be
// valid JSON without a leading comma. The firePoint path is written from the player's root and
// must match the nesting in definePlayer: "Rifle" gives "MainCamera/WeaponHolder/Rifle/FirePoint".
std::string weaponJson(const TestWeapon& w) {
    std::string path = "MainCamera/WeaponHolder/" + w.name;
    std::string script = R"({"type": "WeaponScript", "weaponName": ")" + w.name + R"(", "GunType": )" +
                         std::to_string(w.kind) + R"(, "firePoint": ")" + path + "/FirePoint\"";
    if (!w.fields.empty()) script += ", " + w.fields;
    script += "}";
    std::string components = R"({"type": "AudioSource"}, )" + script;
    if (!w.extraComponents.empty()) components += ", " + w.extraComponents;
    std::string children = R"({"name": "FirePoint", "position": [0, 0, 0.3]})";
    if (!w.extraChildren.empty()) children += ", " + w.extraChildren;
    return R"({"name": ")" + w.name + R"(", "position": [0.2, -0.2, 0.5], "components": [)" + components +
           R"(], "children": [)" + children + "]}";
}

} // namespace

WeaponRig::WeaponRig(int clients, Harness::Options options)
    : h_([&] {
          // The count must be in the options before the harness is built from them; it replaces
          // whatever options.clients held.
          options.clients = clients;
          return options;
      }()) {
    // At speed 1 with life 100 a bullet is still in flight when a test counts it.
    defineTemplate(kBullet,
                   R"({"name": "Bullet", "components": [{"type": "Bullet", "speed": 1, "life": 100}]})");
    defineTemplate(kFastBullet,
                   R"({"name": "FastBullet", "components": [{"type": "Bullet", "speed": 500}]})");
    defineTemplate(kStrike,
                   R"({"name": "Strike", "components": [{"type": "Bullet", "speed": 1, "life": 100}]})");
    defineTemplate(kGrenade, R"({"name": "Grenade", "components": [
        {"type": "SphereCollider", "radius": 0.1}, {"type": "Rigidbody", "useGravity": false},
        {"type": "Projectile", "destroyDelay": 100}]})");
    for (int i = 0; i < clients; ++i) {
        std::string err;
        EXPECT_TRUE(h_.addSceneText(i, kRange, &err)) << err;
    }
    // One empty reference per client lets the lookups return nullptr before anything is spawned.
    players_.resize(static_cast<size_t>(clients));
}

void WeaponRig::defineTemplate(const std::string& path, const std::string& json) {
    for (int i = 0; i < h_.size(); ++i) {
        std::string err;
        // A rejected template fails the test with its path but does not stop it, so the remaining
        // clients still get theirs.
        EXPECT_TRUE(h_.client(i).content().addTemplateText(path, json, err)) << path << ": " << err;
    }
}

void WeaponRig::definePlayer(const std::vector<TestWeapon>& weapons, const std::string& motorFields) {
    std::string list, children;
    for (size_t k = 0; k < weapons.size(); ++k) {
        // The manager's list and the child objects are built in the same order, so slot k is
        // weapons[k]. The separator goes before every entry but the first, as JSON allows no
        // trailing comma.
        list += (k ? ", \"" : "\"") + std::string("MainCamera/WeaponHolder/") + weapons[k].name + "\"";
        children += (k ? ", " : "") + weaponJson(weapons[k]);
    }
    std::string motor =
        R"({"type": "CharacterMotor")" + (motorFields.empty() ? "" : ", " + motorFields) + "}";
    defineTemplate(kPlayer, R"({"name": "Player", "tag": "Player", "components": [
        {"type": "CharacterController", "center": [0, 1, 0]}, )" +
                                motor + R"(],
      "children": [{"name": "MainCamera", "tag": "MainCamera", "position": [0, 1.6, 0],
        "components": [{"type": "Camera"}, {"type": "FPSMouseLook", "axes": 2}],
        "children": [{"name": "WeaponHolder",
          "components": [{"type": "AudioSource"}, {"type": "WalkSway"},
                         {"type": "WeaponManager", "allWeapons": [)" +
                                list + R"(]}],
          "children": [)" + children +
                                "]}]}]}");
}

GameObject* WeaponRig::spawn(int i, Vec3 feet) {
    GameObject* p = engine(i).instantiate(kPlayer, feet, Quat::identity());
    // A second spawn on the same client takes over the reference; the earlier player is not
    // destroyed here.
    players_[static_cast<size_t>(i)] = p;
    return p;
}

WeaponManager* WeaponRig::holder(int i) {
    GameObject* p = players_[static_cast<size_t>(i)].get();
    return p ? p->getComponentInChildren<WeaponManager>(true) : nullptr;
}

WeaponScript* WeaponRig::weapon(const std::string& name, int i) {
    GameObject* p = players_[static_cast<size_t>(i)].get();
    if (!p) return nullptr;
    // Matching uses the object's name, not weaponName, so a weapon is found even when its fields
    // set another weaponName.
    for (WeaponScript* w : p->getComponentsInChildren<WeaponScript>(true))
        if (w->gameObject().name() == name) return w;
    return nullptr;
}

CharacterMotor* WeaponRig::motor(int i) {
    GameObject* p = players_[static_cast<size_t>(i)].get();
    return p ? p->getComponent<CharacterMotor>() : nullptr;
}

int WeaponRig::bulletsAlive(int i) {
    int n = 0;
    for (Bullet* b : engine(i).findObjectsOfType<Bullet>())
        n += !b->isDestroyed() && !b->gameObject().isDestroyed();
    return n;
}

} // namespace brix::test
