// A client of the harness with a bare scene that weapon tests build by hand: static boxes with
// surface tags, bodies with colliders, and a probe that records the named messages a shot sends.
// Shots are made from the game's own templates. The client is drawn (as the window's is), so the
// cosmetic impact effects are made, unless the scene is asked for an undrawn one.
#pragma once

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "support/Harness.h"
#include "weapons/Bullet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brix::test {

// What a shot told an object: the named messages it received, with their float arguments.
class ShotProbe : public Component {
public:
    std::vector<float> applyDamage, botBulletDamage;
    int hits = 0; // "GetHit"

    void ApplyDamage(float d) { applyDamage.push_back(d); }
    void ICEDoDamage(float d) { botBulletDamage.push_back(d); }
    void GetHit() { ++hits; }
    static void describe(ComponentType<ShotProbe>& t) {
        t.message("ApplyDamage", &ShotProbe::ApplyDamage)
            .message("ICEDoDamage", &ShotProbe::ICEDoDamage)
            .message("GetHit", &ShotProbe::GetHit);
    }
};

struct ShotScene {
    Harness h;
    Engine& e;
    PhysicsSystem& physics;

    explicit ShotScene(float dt = 0.02f, bool drawn = true)
        : h(options(dt)), e(h.engine(0)), physics(PhysicsSystem::of(e)) {
        e.setDrawn(drawn);
    }

    static Harness::Options options(float dt) {
        Harness::Options o;
        o.dt = dt;
        return o;
    }

    GameObject* object(const std::string& name, Vec3 position, GameObject* parent = nullptr) {
        GameObject* o = e.createObject(name, parent);
        o->transform().setPosition(position);
        return o;
    }
    // A static box of `size` centred at `position`, tagged with its surface.
    GameObject* box(const std::string& name, Vec3 position, Vec3 size, const std::string& tag = "Untagged",
                    GameObject* parent = nullptr) {
        GameObject* o = object(name, position, parent);
        o->setTag(tag);
        o->addComponent<BoxCollider>()->size = size;
        return o;
    }
    // A dynamic 1 m box without gravity, so only a shot moves it.
    Rigidbody* crate(const std::string& name, Vec3 position, float mass = 1.0f) {
        GameObject* o = box(name, position, Vec3::one(), "Wood");
        Rigidbody* b = o->addComponent<Rigidbody>();
        b->mass = mass;
        b->useGravity = false;
        return b;
    }
    // A bullet from `templatePath` at `from`, flying along `direction`; it starts next frame.
    Bullet* fire(Vec3 from, Vec3 direction, bool doDamage = true,
                 const std::string& templatePath = "Weapons/Bullets/Bullet") {
        GameObject* o = e.instantiate(templatePath, from, Quat::lookRotation(direction));
        Bullet* b = o ? o->getComponent<Bullet>() : nullptr;
        if (b) b->doDamage = doDamage;
        return b;
    }
    int count(const std::string& name) {
        int n = 0;
        e.forEachObject([&](GameObject& o) { n += o.name() == name && !o.isDestroyed(); }, false);
        return n;
    }
};

} // namespace brix::test
