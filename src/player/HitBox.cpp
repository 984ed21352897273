#include "player/HitBox.h"

#include "player/PlayerDamage.h"

namespace brix {

void HitBox::ApplyDamage(float damage) {
    // The bonus is added, never multiplied: a 30 head bonus makes a 20 hit 50.
    if (PlayerDamage* pd = playerDamage.get()) pd->TotalDamage(maxDamage + damage);
}

} // namespace brix
