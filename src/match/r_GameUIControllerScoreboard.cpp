// The scoreboard half of the in-match HUD: the rows of the team, free-for-all and spectator
// lists, placed and moved by the match manager's team passes, refreshed when their member's
// properties change and removed when their member leaves the room.
#include "match/MatchRules.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/RoomTables.h"
#include "match/r_GameUIController.h"
#include "match/r_PlayerListItem.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace brix {

using namespace lobby;

namespace {
// An empty `part` is found in every string, so a team name tested through this has to be non-empty
// to tell teams apart.
bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}
} // namespace

// Names are compared for equality here, unlike the containment test in ControlContentItem. Members
// without properties or without a text team name are passed over, and without a room client the
// result is empty.
std::vector<PlayerRef> r_GameUIController::GetPlayersInTeam(Engine& e, const std::string& teamName,
                                                            const std::vector<PlayerRef>& allPlayers) {
    std::vector<PlayerRef> out;
    net::RoomClient* c = match::roomClient(e);
    if (!c) return out;
    for (PlayerRef p : allPlayers)
        if (const net::PropertyTable* t = match::memberProperties(*c, p))
            if (const std::string* team = net::propertyAs<std::string>(*t, PlayerProps::TeamName);
                team && *team == teamName)
                out.push_back(p);
    return out;
}

GameObject* r_GameUIController::listOf(TeamTitles teamTitle) const {
    switch (teamTitle) {
    case TeamTitles::Team1:
        return m_Team1ScoreContent.get();
    case TeamTitles::Team2:
        return m_Team2ScoreContent.get();
    case TeamTitles::TeamZombies:
        return m_Team5ScoreContent.get();
    case TeamTitles::Spectators:
        return m_TeamSpectatorsContent.get();
    }
    return nullptr;
}

const r_GameUIController::Players* r_GameUIController::record(PlayerRef player) const {
    for (const Players& r : m_Players)
        if (r.pl == player) return &r;
    return nullptr;
}

// The pointer leads into m_Players, so it holds only until a record is added or removed.
r_GameUIController::Players* r_GameUIController::findRecord(PlayerRef player) {
    for (Players& r : m_Players)
        if (r.pl == player) return &r;
    return nullptr;
}

// A missing list, a missing row or a row already in place changes nothing, so repeated passes do
// not raise rowsGeneration_.
void r_GameUIController::moveRow(Players& r, GameObject* list) {
    if (list && r.myContentItem && r.myContentItem->parent() != list) {
        r.myContentItem->setParent(list, false);
        ++rowsGeneration_;
    }
}

// Makes the member's row if there is none, then brings the record in line with the current
// properties: first the nickname, then the team, moving the row when the team has changed. Calling
// it again with nothing changed leaves the rows as they are.
void r_GameUIController::ControlContentItem(TeamTitles teamTitle, PlayerRef player,
                                            const std::string& teamName) {
    net::RoomClient* c = match::roomClient(engine());
    if (!c) return;
    RoomMultiplayerMenu* rmm = RoomMultiplayerMenu::instance(engine());
    bool freeForAll = rmm && match::isFreeForAll(rmm->gameMode);

    Players* r = findRecord(player);
    if (!r) {
        GameObject* row = m_TeamContentItem.empty()
                              ? nullptr
                              : engine().instantiate(m_TeamContentItem.path, Vec3::zero(), Quat::identity(),
                                                     listOf(teamTitle));
        if (!row) return;
        if (r_PlayerListItem* item = row->getComponent<r_PlayerListItem>()) {
            // The member is set before the refresh, because the row reads its contents from that
            // member's properties.
            item->myPlayer = player;
            item->refresh();
        }
        m_Players.push_back({player, ObjectRef(row), teamName, std::string(match::memberNickname(*c, player))});
        // Taken after push_back, which may move the whole vector to new storage.
        r = &m_Players.back();
        ++rowsGeneration_;
    } else if (freeForAll) {
        // In free-for-all the placement is repeated on each pass, not just on a team change;
        // moveRow makes that a no-op once the row is there.
        moveRow(*r, m_TeamFFAContent.get());
    }
    const net::PropertyTable* props = match::memberProperties(*c, player);
    if (!props) return;
    // The nickname is copied while the member is still present, so that CleanupUI can find the
    // record by name later.
    if (const net::RoomMember* m = c->player(player); m && m->nickname != r->nickname) {
        r->nickname = m->nickname;
        ++rowsGeneration_;
    }
    // A missing team name is treated as an empty one.
    std::string now(match::stringProperty(*props, PlayerProps::TeamName).value_or(std::string_view()));
    if (r->LastTeam == now) return;
    auto retag = [&] {
        r->LastTeam = now;
        ++rowsGeneration_;
    };

    // The member changed team. Names are matched by containment, first match wins.
    if (freeForAll) {
        moveRow(*r, m_TeamFFAContent.get());
        retag();
    } else {
        using std::string_view;
        const string_view n1 = rmm ? string_view(rmm->team_1.teamName) : TeamNames::Team1;
        const string_view n2 = rmm ? string_view(rmm->team_2.teamName) : TeamNames::Team2;
        const string_view n3 = rmm ? string_view(rmm->team_3.teamName) : TeamNames::Zombie;
        // The order of these tests decides: a name containing both n1 and n2 goes to the first
        // team's list.
        if (contains(now, n1)) {
            moveRow(*r, m_Team1ScoreContent.get());
        } else if (contains(now, n2)) {
            moveRow(*r, m_Team2ScoreContent.get());
        } else if (contains(now, n3)) {
            moveRow(*r, m_Team5ScoreContent.get());
        } else if (contains(now, TeamNames::Spectators)) {
            moveRow(*r, m_TeamSpectatorsContent.get());
            retag();
            return;
        } else {
            // An unrecognised name leaves LastTeam untouched, so the next pass sees a difference
            // again and retries.
            return;
        }
        retag();
    }
    if (contains(now, TeamNames::Spectators)) moveRow(*r, m_TeamSpectatorsContent.get());
}

void r_GameUIController::RemovePlayerFromList(PlayerRef player) {
    for (size_t i = 0; i < m_Players.size(); ++i)
        if (m_Players[i].pl == player) return removeRecord(i);
}

// Removes the first record with this nickname only; if two members share a name, one call takes
// one row.
void r_GameUIController::CleanupUI(const std::string& name) {
    for (size_t i = 0; i < m_Players.size(); ++i)
        if (m_Players[i].nickname == name) return removeRecord(i);
}

// `i` must be a valid index. The row object is destroyed before the record goes, since the record
// holds the handle used to reach it. Later records shift down by one, which is why both callers
// return straight after.
void r_GameUIController::removeRecord(size_t i) {
    if (m_Players[i].myContentItem) engine().destroy(m_Players[i].myContentItem.get());
    m_Players.erase(m_Players.begin() + std::ptrdiff_t(i));
    ++rowsGeneration_;
}

// Only what the rows display is refreshed; the records and rowsGeneration_ stay as they are, and a
// changed nickname reaches its record in the next ControlContentItem.
void r_GameUIController::refreshRows(PlayerRef player) {
    for (const Players& r : m_Players)
        if (!player.valid() || r.pl == player)
            if (GameObject* row = r.myContentItem.get())
                if (r_PlayerListItem* item = row->getComponent<r_PlayerListItem>()) item->refresh();
}

// A row whose member has left goes (RemovePlayerFromList); a row that has no member at all
// goes by its shown name (CleanupUI).
void r_GameUIController::sweepDeparted() {
    net::RoomClient* c = match::roomClient(engine());
    // Departures are collected first and removed afterwards, because removing a record erases from
    // the vector this loop is walking.
    std::vector<PlayerRef> gone;
    std::vector<std::string> nameless;
    for (const Players& r : m_Players) {
        const r_PlayerListItem* item =
            r.myContentItem ? r.myContentItem->getComponent<r_PlayerListItem>() : nullptr;
        // The row's own member takes precedence over the record's, which is used only when the row
        // or its item is missing.
        PlayerRef member = item ? item->myPlayer : r.pl;
        if (!member.valid())
            nameless.push_back(item && item->m_PlayerNameText ? item->m_PlayerNameText->text : std::string());
        else if (!c || !match::memberProperties(*c, member))
            gone.push_back(member);
    }
    for (PlayerRef p : gone)
        RemovePlayerFromList(p);
    for (const std::string& n : nameless)
        CleanupUI(n);
}

void r_GameUIController::OnPlayerPropertiesUpdate(const net::PropertiesUpdate& change) {
    refreshRows(change.player);
}

void r_GameUIController::OnPlayerNicknameChanged(PlayerRef player) {
    refreshRows(player);
}

// The callback does not say who left, so all rows are checked against the room.
void r_GameUIController::OnPlayerLeftRoom() {
    sweepDeparted();
}

void r_GameUIController::OnLeftRoom() {
    sweepDeparted();
}

void r_GameUIController::OnDisconnected() {
    sweepDeparted();
}

} // namespace brix
