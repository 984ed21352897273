// The gun game ("GunGame"): every kill replaces this player's weapon by the next one of a fixed
// ladder, and the round is won by the first player who climbs it. The ladder position is this
// player's "Kills" (0 while absent): the first rung at the start of each round, one rung up per
// kill. One per map scene, reachable through instance(); a newly created one replaces the older.
// The match manager reads the ladder when it starts (the first rung's code becomes the allowed
// list and the round limit is the ladder's length - 1, so the last rung is never carried); the
// killer's client calls ChangeGun after its "Kills" was raised, for a player or a bot kill.
// The switch itself is the weapon inventory's (WeaponManager::ChangeWepGunGame), which clears
// m_Changing once it has switched.
#pragma once

#include "platform/core/ComponentType.h"

#include <string>
#include <vector>

namespace brix {

class Text;

class r_GunGameController : public Component {
public:
    ComponentRef<Text> UpgradeUp;    // the notice of an advance, shown on each one
    std::vector<std::string> m_Guns; // the ladder: weapon codes from the first to the last
    AudioClipRef m_Clip;             // the sound of an advance
    bool m_Changing = false;         // an advance is pending: further requests are ignored
    float m_DelaySwitching = 0.3f;   // seconds before an advance takes effect

    // The inventory's switch also answers as this named message (for callers without its header).
    static constexpr const char* kSwitchMessage = "ChangeWepGunGame";

    struct Shared {
        ComponentRef<r_GunGameController> instance;
    };
    static r_GunGameController* instance(Engine& e);

    void awake() override;

    int GetCurrentKillIndex() const;
    int GetNextGun() const { return GetCurrentKillIndex(); }
    bool IsLastGun() const;
    bool IsMaxArray() const;
    // The code of the current rung: the last one once the ladder is climbed (or passed); empty
    // for an empty ladder.
    std::string GetCurrentGunFromArray() const;
    // Requests an advance: after m_DelaySwitching, to the rung of the kill count at that moment.
    void ChangeGun();
    // Performs an advance now.
    void LeapGun();

    static void describe(ComponentType<r_GunGameController>& t);

private:
    Routine Advance();
};

} // namespace brix
