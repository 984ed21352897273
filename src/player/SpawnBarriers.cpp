/*
 * Keeps one list per engine, which add() fills and passableFor() filters by mode and team. A body
 * sees just the barriers entered before it asks.
 */
#include "player/SpawnBarriers.h"

#include "lobby/room_properties.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace brix {

SpawnBarriers& SpawnBarriers::of(Engine& engine) {
    return engine.local<SpawnBarriers>();
}

void SpawnBarriers::add(std::string team, Collider* collider) {
    // Dropping dead entries on each add keeps the list from growing as barriers are destroyed.
    std::erase_if(entries_, [](const Entry& e) { return !e.collider; });
    if (!collider) return;
    // A collider entered twice keeps its first entry, and so its first team.
    for (const Entry& e : entries_)
        if (e.collider.get() == collider) return;
    entries_.push_back({std::move(team), ComponentRef<Collider>(collider)});
}

std::vector<Collider*> SpawnBarriers::passableFor(std::string_view mode, std::string_view team) {
    std::vector<Collider*> out;
    bool all = mode == lobby::GameModes::DM;
    if (!all && mode != lobby::GameModes::TDM) return out;
    for (const Entry& e : entries_)
        if (Collider* c = e.collider.get(); c && (all || e.team == team)) out.push_back(c);
    return out;
}

} // namespace brix
