// What a pilot's player sees of its enemies, for the match runner's pilots: the living player
// bodies of another team than its own (of everybody in the free-for-all modes), as long as this
// client's shots can hurt them (not a teammate the game spares and marks with a name tag, not in
// "Wave Survival", where players never hurt players), and the living bots, which fight every
// player. The candidates come from the scene's registries of living players and bots; the
// configured waves of "Wave Survival" list their bots in no registry, so there the scene's bots
// are looked up a few times a second instead. A new enemy is seen when it stands in front of the view, within the angle a person
// takes in without turning, and a physics ray from the eye reaches its chest before anything a
// shot would stop at; an enemy already fought stays in sight, wherever the view points, while
// that ray reaches it. Reads the scene only; it changes nothing.
#pragma once

#include "platform/core/Handles.h"
#include "platform/math/Vec3.h"
#include "platform/physics/LayerTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brix {

class Engine;
class GameObject;

class PilotSight {
public:
    // Height of the chest of the blocky bodies (players and bots alike) above their feet.
    static constexpr float kChestHeight = 1.3f;
    // Half the angle of the view in which a new enemy is noticed, degrees.
    static constexpr float kNoticeCone = 60.0f;
    // Farthest a new enemy is noticed, metres.
    static constexpr float kSightRange = 80.0f;
    // Rays a look around may cast: the nearest few candidates are tried, nearest first.
    static constexpr int kRaysPerLook = 4;
    // How often the scene's bots are looked up where no registry lists them, seconds.
    static constexpr double kBotLookup = 0.25;

    struct Enemy {
        ObjectRef root;
        uint64_t id = 0; // stable for the body or bot while it lives (from its network view)
        Vec3 chest;
        float distance = 0.0f;
        bool bot = false;
    };

    explicit PilotSight(Engine& engine);

    // The nearest enemy in sight from `eye` looking along `forward`; `self` is the pilot's body.
    std::optional<Enemy> nearest(const GameObject& self, Vec3 eye, Vec3 forward);
    // `root` as it stands now, if it is still an enemy (alive, not a teammate, not hidden),
    // wherever it is; nothing otherwise.
    std::optional<Enemy> enemy(const ObjectRef& root, Vec3 eye) const;
    // The ray from `eye` reaches the enemy's chest before anything a shot would stop at.
    bool inSight(Vec3 eye, const Enemy& e);
    // The view from `eye` along `forward` first meets, within `range`, a player's body that is
    // no enemy (a teammate).
    bool teammateInLine(Vec3 eye, Vec3 forward, float range);

private:
    // Which players this client fights: its team, and whether everybody else is fair game.
    struct Sides {
        std::string mine;
        bool everyone = false; // a free-for-all mode
        bool players = true;   // players can hurt players here
        bool listedBots = true; // the registry of living bots lists every bot
    };
    // The bots to consider: the registry's, or the scene's where the registry lists none.
    const std::vector<ObjectRef>* bots(const Sides& s);
    Sides sides() const;
    std::optional<Enemy> asEnemy(GameObject& root, Vec3 eye, const Sides& s) const;

    Engine& engine_;
    LayerMask mask_; // what a shot stops at: everything rays see except the players' own capsules
    std::vector<Enemy> candidates_; // scratch of nearest(), kept to spare the allocation
    std::vector<ObjectRef> sceneBots_; // the scene's bots at the last lookup
    double botsLookedUpAt_ = -1.0;
};

} // namespace brix
