/*
 * Picks the enemies a pilot may react to by filtering scene objects in stages, cheapest first. The
 * game mode decides who counts as an enemy, the state of each body decides whether it can be
 * fought now, then come range and view angle, and physics rays are spent only on the nearest of
 * what remains. The rays share one layer mask, built once from the physics layer table, so the
 * physics system must be installed before a PilotSight is made.
 */
#include "game/PilotSight.h"

#include "bots/MultiplayerAi.h"
#include "bots/WaveHumanSpectatorManager.h"
#include "bots/WaveZombieSpectatorManager.h"
#include "lobby/room_properties.h"
#include "match/MatchRules.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsSystem.h"
#include "player/PlayerDamage.h"
#include "player/PlayerNetworkController.h"

#include <algorithm>
#include <cmath>

namespace brix {

namespace {

// Ids of enemies, apart from the small serial numbers of route corners.
constexpr uint64_t kEnemyIds = uint64_t(1) << 62;

// A layer name the table does not know gives 0, so clearing it from the mask changes nothing;
// shifting by a negative index would be undefined.
uint32_t layerBit(const LayerTable& t, const char* name) {
    const int l = t.layer(name);
    return l >= 0 ? uint32_t(1) << l : 0;
}

} // namespace

PilotSight::PilotSight(Engine& engine) : engine_(engine) {
    const LayerTable& layers = PhysicsSystem::of(engine).layers();
    mask_ = LayerMask(LayerTable::kAll & ~layerBit(layers, "IgnoreRaycast") & ~layerBit(layers, "Player"));
}

// Worked out afresh for each query, so a change of mode or team counts at once. Without a match
// menu the mode is an empty string, which differs from Wave Survival and leaves players and
// listedBots true. Without a room client, mine stays empty.
PilotSight::Sides PilotSight::sides() const {
    Sides s;
    const RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine_);
    const std::string mode = rmm ? rmm->gameMode : std::string();
    s.everyone = match::isFreeForAll(mode);
    s.players = mode != lobby::GameModes::WaveSurvival;
    s.listedBots = mode != lobby::GameModes::WaveSurvival;
    if (const net::RoomClient* c = match::roomClient(engine_)) s.mine = std::string(match::localTeamName(*c));
    return s;
}

// Bots are tested first, so a root with both component kinds is judged as a bot and the team rules
// do not touch it. Whatever is neither bot nor player is no enemy.
std::optional<PilotSight::Enemy> PilotSight::asEnemy(GameObject& root, Vec3 eye, const Sides& sides) const {
    if (!root.activeInHierarchy()) return std::nullopt; // a bot waiting hidden for its place
    Enemy e;
    if (const MultiplayerAi* ai = root.getComponent<MultiplayerAi>()) {
        if (!ai->accepted() || ai->IsDead || ai->health <= 0.0f) return std::nullopt;
        e.bot = true;
    } else if (const PlayerDamage* pd = root.getComponent<PlayerDamage>()) {
        // The own body, one this client's shots spare, or a body already down.
        if (!sides.players || pd->isOwnerCopy() || pd->disableDamage || pd->weKilled || pd->currentHp <= 0.0f)
            return std::nullopt;
        // In a team mode a body without a network controller has no readable team and is left
        // alone rather than shot at.
        const PlayerNetworkController* body = root.getComponent<PlayerNetworkController>();
        if (!sides.everyone && (!body || body->playerTeam == sides.mine)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    const NetworkView* view = root.getComponent<NetworkView>();
    if (!view) return std::nullopt;
    e.root = ObjectRef(&root);
    // The cast through uint32_t keeps a negative viewId from spreading its sign over the upper
    // bits, so bit 62 alone marks the id as an enemy's.
    e.id = kEnemyIds | uint64_t(uint32_t(view->viewId));
    e.chest = root.transform().position() + Vec3{0.0f, kChestHeight, 0.0f};
    e.distance = Vec3::distance(eye, e.chest);
    return e;
}

bool PilotSight::inSight(Vec3 eye, const Enemy& e) {
    if (e.distance < 1e-3f) return true;
    // The division makes dir a unit vector, and the early return above keeps it from dividing by
    // almost zero.
    const Vec3 dir = (e.chest - eye) / e.distance;
    RaycastHit hit;
    // Nothing struck short of the chest (the ray may pass between the boxes of a body) is as good.
    if (!PhysicsSystem::of(engine_).raycast(eye, dir, hit, e.distance + 0.5f, mask_)) return true;
    GameObject* struck = hit.gameObject();
    // Colliders may sit on child objects, so the roots are compared: a hit on a limb counts as
    // reaching the enemy.
    return struck && &struck->transform().root()->gameObject() == e.root.get();
}

std::optional<PilotSight::Enemy> PilotSight::nearest(const GameObject& self, Vec3 eye, Vec3 forward) {
    candidates_.clear();
    const Sides s = sides();
    // Comparing cosines spares an acos per candidate: the 60 degree half angle gives 0.5, and a
    // smaller dot product means the chest lies outside the cone.
    const float cosCone = std::cos(kNoticeCone * mathf::Deg2Rad);
    const Vec3 ahead = forward.normalized();
    auto consider = [&](const std::vector<ObjectRef>& list) {
        for (const ObjectRef& r : list) {
            GameObject* root = r.get();
            if (!root || root == &self) continue;
            std::optional<Enemy> e = asEnemy(*root, eye, s);
            if (!e || e->distance > kSightRange) continue;
            // An enemy practically at the eye has no usable direction and passes without the angle
            // test.
            if (e->distance > 1e-3f && Vec3::dot((e->chest - eye) / e->distance, ahead) < cosCone) continue;
            candidates_.push_back(*e);
        }
    };
    if (WaveHumanSpectatorManager* players = WaveHumanSpectatorManager::instance(engine_))
        consider(players->players);
    if (const std::vector<ObjectRef>* list = bots(s)) consider(*list);
    // Equal distances are settled by id, so the order does not depend on how the registries happen
    // to list the bodies.
    std::sort(candidates_.begin(), candidates_.end(), [](const Enemy& a, const Enemy& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
    });
    // With ten candidates only the four nearest get a ray; if all four are hidden the answer is
    // nothing, even when the fifth stands in the open.
    const size_t tries = std::min(candidates_.size(), size_t(kRaysPerLook));
    for (size_t i = 0; i < tries; ++i)
        if (inSight(eye, candidates_[i])) return candidates_[i];
    return std::nullopt;
}

const std::vector<ObjectRef>* PilotSight::bots(const Sides& s) {
    if (s.listedBots) {
        WaveZombieSpectatorManager* registry = WaveZombieSpectatorManager::instance(engine_);
        return registry ? &registry->players : nullptr;
    }
    const double now = engine_.time().time;
    // The time starts at -1, which forces a lookup on first use, and a clock that has gone
    // backwards forces one too. In between, a new bot can go unseen for up to 0.25 s, but asEnemy
    // still checks the state of the listed ones at every look.
    if (botsLookedUpAt_ < 0.0 || now < botsLookedUpAt_ || now - botsLookedUpAt_ >= kBotLookup) {
        botsLookedUpAt_ = now;
        sceneBots_.clear();
        for (MultiplayerAi* ai : engine_.findObjectsOfType<MultiplayerAi>())
            sceneBots_.emplace_back(&ai->gameObject());
    }
    return &sceneBots_;
}

std::optional<PilotSight::Enemy> PilotSight::enemy(const ObjectRef& root, Vec3 eye) const {
    GameObject* r = root.get();
    return r ? asEnemy(*r, eye, sides()) : std::nullopt;
}

bool PilotSight::teammateInLine(Vec3 eye, Vec3 forward, float range) {
    RaycastHit hit;
    if (!PhysicsSystem::of(engine_).raycast(eye, forward.normalized(), hit, range, mask_)) return false;
    GameObject* struck = hit.gameObject();
    if (!struck) return false;
    GameObject& root = struck->transform().root()->gameObject();
    const PlayerDamage* pd = root.getComponent<PlayerDamage>();
    // Anyone asEnemy turns down counts here, so besides teammates a body already down or one this
    // client's shots spare also gives true. The own body does not.
    return pd && !pd->isOwnerCopy() && !asEnemy(root, eye, sides());
}

} // namespace brix
