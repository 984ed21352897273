// The counts a shot raises on the shooter's client: this player's "Kills" for a bot it killed
// and, in "YouVsBots", the room's team points. Every +1 goes through the match manager's
// compare-and-set increment, so each credited kill is counted exactly once however clients
// interleave. Bullet and ExplosionDamage call these once per lethal hit; a hit that finds its
// target already down credits nothing.
#pragma once

#include <string>

namespace brix {
class Engine;
}

namespace brix::weapons {

// The room's "GameMode" as this client's table holds it; empty outside a room.
std::string roomGameMode(Engine& e);
// Whether this client's room is an offline (single-player) room.
bool inOfflineRoom(Engine& e);

// One more "Kills" for the local player.
void creditKill(Engine& e);
// A bot killed by this client's bullet: one more "Kills" and, in "YouVsBots", one more
// "Team1Score" (a head shot scores it online only, a body shot offline too).
void creditBulletBotKill(Engine& e, bool headShot);
// A bot killed by this client's explosion: one more "Kills"; no team point.
void creditExplosionBotKill(Engine& e);
// A player killed by a bot's bullet on this client, in "YouVsBots": one more "Team2Score".
void creditBotKillOfPlayer(Engine& e);

} // namespace brix::weapons
