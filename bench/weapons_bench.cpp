// Shots on a real map: the Warehouse's static boxes.
//   BM_BulletsInFlight/N: one frame with N bullets in flight (each rays along its 10 m stretch and
//     moves), the cost a firefight adds to a client frame; the bullets fly over the walls so
//     none hits and the count stays N.
//   BM_BulletHits: one bullet made, flown into a wall and gone: the ray, the surface's impact
//     effect (made from its template) and the bullet's destruction.
//   BM_Explosion: one explosion made among 16 crates and done: the sphere overlap, the fall-off
//     to each crate's bounds and the push of each.
#include "game/ClientProgram.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "support/MapGeometry.h"
#include "weapons/Bullet.h"

#include <benchmark/benchmark.h>

namespace {

using namespace brix;

constexpr float kFrame = 0.02f;

struct Map {
    ClientProgram client{ClientOptions{}};
    Engine& e = client.engine();
    Map() {
        bench::loadGeometryOnly(e, kFrame);
        e.tick(kFrame);
    }
    Bullet* fire(Vec3 at, Vec3 direction, float life = 3.0f) {
        GameObject* o = e.instantiate("Weapons/Bullets/Bullet", at, Quat::lookRotation(direction));
        Bullet* b = o->getComponent<Bullet>();
        b->life = life;
        return b;
    }
};

void BM_BulletsInFlight(benchmark::State& state) {
    Map m;
    const int n = static_cast<int>(state.range(0));
    std::vector<ObjectRef> bullets;
    auto refill = [&] {
        for (const ObjectRef& b : bullets)
            if (b) m.e.destroyImmediate(b.get());
        bullets.clear();
        for (int i = 0; i < n; ++i)
            bullets.emplace_back(
                &m.fire({-19.0f + 38.0f * float(i) / float(n), 30.0f, -19.0f}, {0, 0, 1})->gameObject());
        m.e.tick(kFrame);
    };
    refill();
    int frames = 0;
    for (auto _ : state) {
        m.e.tick(kFrame);
        // 10 m a frame: restart the volley before it leaves the map's sky.
        if (++frames == 20) {
            state.PauseTiming();
            refill();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BulletsInFlight)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_BulletHits(benchmark::State& state) {
    Map m;
    for (auto _ : state) {
        m.fire({0, 1, -15}, {0, 0, -1});
        m.e.tick(kFrame); // it strikes the south wall 4.5 m away and goes
        m.e.tick(kFrame);
    }
}
BENCHMARK(BM_BulletHits)->Unit(benchmark::kMicrosecond);

void BM_Explosion(benchmark::State& state) {
    Map m;
    std::vector<Rigidbody*> crates;
    auto place = [&](int i) { return Vec3{-12.0f + 1.5f * float(i % 4), 0.5f, 12.0f + 1.5f * float(i / 4)}; };
    for (int i = 0; i < 16; ++i) {
        GameObject* crate = m.e.createObject("Crate");
        crate->transform().setPosition(place(i));
        crate->addComponent<BoxCollider>();
        crates.push_back(crate->addComponent<Rigidbody>());
        crates.back()->useGravity = false;
    }
    m.e.tick(kFrame);
    for (auto _ : state) {
        GameObject* boom = m.e.instantiate("Weapons/Explosions/Explosion", {-10, 0.5f, 14}, Quat::identity());
        m.e.tick(kFrame);
        state.PauseTiming();
        m.e.destroyImmediate(boom);
        // Every explosion finds the crates where the first did.
        for (int i = 0; i < 16; ++i) {
            crates[size_t(i)]->setVelocity(Vec3::zero());
            crates[size_t(i)]->setAngularVelocity(Vec3::zero());
            crates[size_t(i)]->transform().setPositionAndRotation(place(i), Quat::identity());
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Explosion)->Unit(benchmark::kMicrosecond);

} // namespace
