// A grenade or launcher shell: a physics body that flies as the launcher threw it, turned along
// its velocity each physics step. On its first contact it explodes, or, with `destroyDelay`
// above 0, exactly that long after it started whatever it touched; untouched it explodes after
// `timeOut`. The explosion is a copy of the `explosion` template (carrying ExplosionDamage) made
// where the projectile is, turned to the last surface it touched; a copy drawn for a remote
// player's shot (`isRemote`) makes an explosion that pushes but deals no damage. Made by the
// local launcher and by the launcher models of remote players.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <vector>

namespace brix {

struct Collision;

class Projectile : public Component {
public:
    TemplateRef explosion;
    float destroyDelay = 0.0f;               // above 0: explode this long after start, not on contact
    float timeOut = 3.0f;                    // explode this long after start when nothing was touched
    std::vector<ObjectRef> objectsToDestroy; // destroyed together with the projectile
    bool isRemote = false;                   // drawn for a remote player's shot

    // The last contact: its point and the rotation that turns the up axis onto its normal.
    Vec3 contact;
    Quat rotation = Quat::identity();

    void start() override;
    void fixedUpdate() override;
    void onCollisionEnter(const Collision& collision) override;

    // Explodes now (once).
    void Kill();
    bool exploded() const { return exploded_; }

    static void describe(ComponentType<Projectile>& t);

private:
    Routine KillAfter(double seconds);

    bool exploded_ = false;
};

} // namespace brix
