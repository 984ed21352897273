// SimRunner: the front-end steps. Client 1 sets up and creates the room in its menu; the
// others join from their server lists; then the play time runs.
#include "SimRunner.h"

#include "lobby/MenuState.h"
#include "lobby/UserText.h"
#include "lobby/VersionChecker.h"
#include "lobby/ModeTable.h"
#include "lobby/room_properties.h"
#include "menus/r_DropdownController.h"
#include "menus/r_MenuServerListItem.h"
#include "menus/r_MenuUIController.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace brix::app {

namespace {

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

} // namespace

// Queues the steps in the order they run. A step's first callable starts it and may finish it at
// once with Done; after Wait the second is polled until it returns Done. Choices that depend on
// the options are made here, but joinExisting_ is read inside the callables, because the search
// that sets it runs after this method has returned.
void SimRunner::addFrontEndSteps() {
    const int n = options_.clients;
    addStep({"loading the front end",
             [this, n] {
                 // Every client is asked to load before the poll waits for any of them, so the
                 // scenes load side by side.
                 for (int i = 0; i < n; ++i)
                     if (!engine(i).loadScene("Main"))
                         return failed("the front end scene \"Main\" is missing");
                 return Outcome::Wait;
             },
             [this, n] {
                 for (int i = 0; i < n; ++i)
                     if (engine(i).sceneName() != "Main") return Outcome::Wait;
                 return Outcome::Done;
             },
             2.0});

    // Shared because the callable outlives this method. Each client is reported once, and a client
    // already marked counts as arrived in later polls without its menu state being looked at
    // again.
    auto reported = std::make_shared<std::vector<bool>>(static_cast<size_t>(n), false);
    addStep({"reaching the lobby",
             [this] {
                 say(0, "connecting to the room service");
                 return Outcome::Wait;
             },
             [this, n, reported] {
                 bool all = true;
                 for (int i = 0; i < n; ++i) {
                     if ((*reported)[size_t(i)]) continue;
                     if (!pilot(i).inState(MenuState::Lobby)) {
                         all = false;
                         continue;
                     }
                     (*reported)[size_t(i)] = true;
                     net::RoomClient& c = group_->client(i).net().client();
                     say(i + 1, std::string("in the lobby (region ") + net::regionToken(c.region()) +
                                    ") as " + inQuotes(c.nickname()));
                 }
                 return all ? Outcome::Done : Outcome::Wait;
             },
             30.0});

    // A person looks through the server list and picks a room (or makes one) alone.
    if (options_.server && !options_.person)
        addStep({"looking for the room on the server",
                 [this] {
                     // The one second that findRoomToJoin allows for the list is counted from
                     // here.
                     lookingSince_ = simTime();
                     return Outcome::Wait;
                 },
                 [this] { return findRoomToJoin(); }, 5.0});

    // Either way the creating steps are queued even when a room may be found on the server; they
    // finish at once if joinExisting_ is set by then.
    if (roomConfig_) {
        addStep({"creating the room from its configuration",
                 [this] { return joinExisting_ ? Outcome::Done : createConfiguredRoom(); },
                 [this] { return joinExisting_ ? Outcome::Done : pollCreated(); }, 10.0});
    } else {
        addMenuRoomSteps();
    }

    // With a server, client 1 may be a joiner too, so the loop starts at 0. With three clients,
    // finding a room makes all three join; otherwise the first step ends at once and clients 2 and
    // 3 join the room that client 1 made.
    for (int k = options_.server ? 0 : 1; k < n; ++k)
        addStep({"client " + std::to_string(k + 1) + " joining",
                 [this, k] {
                     if (k == 0 && !joinExisting_) return Outcome::Done; // client 1 made the room
                     // Taken before the join starts, so pollJoin can tell errors logged by this
                     // join from earlier ones.
                     joinErrorsBefore_[size_t(k)] = engine(k).log().errors().size();
                     const std::string q = options_.joinPasswordOrRoomPassword();
                     MenuPilot p = pilot(k);
                     if (!q.empty() && !p.typeJoinPassword(q))
                         return failed("client " + std::to_string(k + 1) + ": " + p.problem());
                     return Outcome::Wait;
                 },
                 [this, k] { return pollJoin(k); }, 20.0});

    addMatchSteps();
}

void SimRunner::addMenuRoomSteps() {
    // Used with std::max below: infinity lifts the time limit while a person is at the menu, and 0
    // leaves the 2 or 10 seconds as they are.
    const double forPerson = options_.person ? std::numeric_limits<double>::infinity() : 0.0;
    // Or the person joined a room from the server list instead of making one.
    auto personJoined = [this] { return options_.person && group_->client(0).net().client().inRoom(); };
    addStep({"opening the create-room panel",
             [this] {
                 if (joinExisting_) return Outcome::Done;
                 if (options_.person) return Outcome::Wait; // the person opens it
                 MenuPilot p = pilot(0);
                 if (!p.openCreatePanel()) return failed("client 1: " + p.problem());
                 return Outcome::Wait;
             },
             [this, personJoined] {
                 if (personJoined()) return Outcome::Done;
                 r_DropdownController* dd = r_DropdownController::instance(engine(0));
                 r_MenuUIController* m = pilot(0).menu();
                 // chooseOptions reads the menu's mode, so the panel counts as open only once the
                 // dropdown is active and a mode is set.
                 return dd && dd->isActiveAndEnabled() && m && !m->m_GameMode.empty() ? Outcome::Done
                                                                                      : Outcome::Wait;
             },
             std::max(2.0, forPerson)});

    addStep(
        {"choosing the room options",
         [this, personJoined] { return joinExisting_ || personJoined() ? Outcome::Done : chooseOptions(); },
         {},
         1.0});

    addStep({"creating the room",
             [this] {
                 if (joinExisting_) return Outcome::Done;
                 // This also covers a person who joined a listed room: pollCreated finds the
                 // client in a room and takes its name, mode and map from there.
                 if (options_.person) return Outcome::Wait; // the person presses "continue"
                 MenuPilot p = pilot(0);
                 if (!p.pressContinue()) return failed("client 1: " + p.problem());
                 return Outcome::Wait;
             },
             [this] { return pollCreated(); }, std::max(10.0, forPerson)});
}

SimRunner::Outcome SimRunner::chooseOptions() {
    // The values were checked against the menu's lists before the run; here they are set as a
    // player sets them.
    MenuPilot p = pilot(0);
    r_MenuUIController* m = p.menu();
    if (!m) return failed("client 1 has no main menu");
    // The mode goes first because its rules select the player and bot lists used further down. It
    // is then read back from the menu, so mode_ is right whether --mode was given or the menu's
    // default stands; the map is handled the same way.
    if (options_.mode && !p.chooseMode(*options_.mode)) return failed("client 1: " + p.problem());
    mode_ = m->m_GameMode;
    const lobby::ModeRules* rules = lobby::modeRules(mode_);
    if (!rules) return failed("client 1's menu is set to mode '" + mode_ + "', which it does not offer");

    if (options_.map && !p.chooseMap(*options_.map)) return failed("client 1: " + p.problem());
    map_ = m->selectedMapName();

    // The smallest room that holds all clients is taken: for 3 clients and a list of 2, 4, 6 that
    // is 4. The empty check must stay ahead of the dereference of min_element.
    std::vector<int> fitting;
    for (int s : m->playerCounts(rules->counts))
        if (s >= options_.clients) fitting.push_back(s);
    if (fitting.empty() || !p.choosePlayers(*std::min_element(fitting.begin(), fitting.end())))
        return failed("client 1: no room size for " + std::to_string(options_.clients) +
                      " players: " + p.problem());

    if (options_.bots) {
        // The room's count; the stepper shows the mode's own list at the same step ("Zombies"
        // shows the normal list and creates from the survival one).
        const std::vector<int>& created = m->botCounts(rules->botsCreated);
        const std::vector<int>& steps = m->botCounts(rules->counts);
        // The position links the two lists. If the created counts were 5, 10, 15 and the stepper
        // showed 2, 4, 6, then --bots 10 gives position 1 and the stepper is set to 4.
        const size_t at =
            static_cast<size_t>(std::find(created.begin(), created.end(), *options_.bots) - created.begin());
        if (at >= steps.size() || !p.chooseBots(steps[at]))
            return failed("client 1: the bot stepper offers no step for " + std::to_string(*options_.bots) +
                          " bots: " + p.problem());
    }
    if (options_.killLimit && !p.chooseKillLimit(*options_.killLimit))
        return failed("client 1: " + p.problem());
    if (!options_.password.empty() && !p.typeRoomPassword(options_.password))
        return failed("client 1: " + p.problem());

    // What "continue" will send: the counts as the room will carry them.
    if (options_.person) return Outcome::Done; // the person may change them before "continue"
    const lobby::RoomChoice choice = m->roomChoice();
    say(1, "create room " + inQuotes(m->GetRoomName()) + ": mode " + mode_ + ", map " + map_ + ", " +
               std::to_string(choice.maxPlayers) + " players, " + std::to_string(choice.bots) + " bots, " +
               (rules->killRow ? "kill limit " + std::to_string(choice.killLimit)
                               : std::string("no kill limit")) +
               ", " + (options_.password.empty() ? "no password" : "password set"));
    return Outcome::Done;
}

// Goes straight to the room client instead of pressing the menu's buttons. mode_ and map_ are set
// here because pollCreated waits for the scene named by map_.
SimRunner::Outcome SimRunner::createConfiguredRoom() {
    const RoomConfig& c = *roomConfig_;
    if (options_.person)
        return badOption("the menu offers no " + c.mode + " rooms for a person to create; --autopilot plays them");
    r_MenuUIController* m = pilot(0).menu();
    if (!m) return failed("client 1 has no main menu");
    mode_ = c.mode;
    map_ = c.map;
    // The room's name and the weapons the configuration leaves open come from the front end.
    const std::string shown = m->GetRoomName();
    const net::RoomOptions o = c.options(options_.password, m->GetGunsAllowed(), VersionChecker::versionOf(engine(0)));
    // Read back from the options about to be sent, so the printed line matches the request. A
    // property that is absent or holds another type prints as "no bots" or "no kill limit".
    const Value* kills = net::findProperty(o.properties, lobby::RoomProps::RoundKills);
    const Value* bots = net::findProperty(o.properties, lobby::RoomProps::MaxZombies);
    say(1, "create room " + inQuotes(shown) + " from its room configuration: mode " + mode_ + ", map " + map_ +
               ", " + std::to_string(o.maxPlayers) + " players, " +
               (bots && bots->get<uint8_t>() ? std::to_string(*bots->get<uint8_t>()) : std::string("no")) +
               " bots, " +
               (kills && kills->get<int32_t>() ? "kill limit " + std::to_string(*kills->get<int32_t>())
                                               : std::string("no kill limit")) +
               ", " + (options_.password.empty() ? "no password" : "password set"));
    net::RoomClient& client = group_->client(0).net().client();
    if (!client.createRoom(lobby::roomRequestName(lobby::cleanRoomName(shown), mode_), o))
        return failed("client 1: the room service refused the room: " + client.lastError());
    return Outcome::Wait;
}

SimRunner::Outcome SimRunner::findRoomToJoin() {
    // A room named as client 1 would name it (the room-name field, then the mode) is another
    // runner's: everyone joins it from the server list. The list arrives with the lobby; a second
    // is allowed for it.
    r_MenuUIController* m = pilot(0).menu();
    if (!m) return failed("client 1 has no main menu");
    // The separator is part of the prefix, so a name field of "Alpha" matches "Alpha: X" but not
    // "Alpha 2: X". rfind at position 0 tests just the start of the name, and the first match
    // wins.
    const std::string prefix = m->GetRoomName() + ": ";
    for (const net::RoomInfo& r : group_->client(0).net().client().roomList()) {
        if (r.name.rfind(prefix, 0) != 0) continue;
        roomName_ = r.name;
        // The joiners need map_ to know when they have arrived. A property the room does not list
        // leaves the field as it was.
        for (const auto& [key, value] : r.lobbyProperties) {
            if (key == lobby::RoomProps::GameMode && value.get<std::string>())
                mode_ = *value.get<std::string>();
            if (key == lobby::RoomProps::MapName && value.get<std::string>())
                map_ = *value.get<std::string>();
        }
        joinExisting_ = true;
        say(1, "found room " + inQuotes(roomName_) + " on the server: joining it");
        return Outcome::Done;
    }
    // A search begun at 4.0 s gives up at 5.0 s, well within the step's own limit. Done with
    // joinExisting_ still false is what lets the creating steps go ahead.
    if (simTime() - lookingSince_ < 1.0) return Outcome::Wait;
    say(1, "no room " + inQuotes(prefix + "...") + " on the server yet: creating it");
    return Outcome::Done;
}

SimRunner::Outcome SimRunner::pollCreated() {
    net::RoomClient& c = group_->client(0).net().client();
    // roomName_ is empty until the first poll that finds the client in a room, so this block runs
    // once. It has to come before the scene check, as a person's choice may change map_.
    if (c.inRoom() && roomName_.empty()) {
        roomName_ = c.room()->name();
        if (options_.person) {
            // What the person chose in the end, as the room carries it.
            const net::PropertyTable& props = c.room()->properties();
            if (const Value* v = net::findProperty(props, lobby::RoomProps::GameMode))
                if (const std::string* t = v->get<std::string>()) mode_ = *t;
            if (const Value* v = net::findProperty(props, lobby::RoomProps::MapName))
                if (const std::string* t = v->get<std::string>()) map_ = *t;
        }
        say(1, "joined room " + inQuotes(roomName_) + " (" + std::to_string(c.room()->playerCount()) + "/" +
                   std::to_string(c.room()->maxPlayers()) + "), loading " + map_);
    }
    // Entering the room and loading its map finish at different times, so both are required.
    if (c.inRoom() && engine(0).sceneName() == map_) {
        say(1, "in " + map_);
        return Outcome::Done;
    }
    const std::string status = pilot(0).shownText("status");
    // A person reads a refusal and tries again.
    if (!status.empty() && !options_.person) return failed("client 1: " + status);
    return Outcome::Wait;
}

SimRunner::Outcome SimRunner::pollJoin(int k) {
    // A reference, so progress is kept between polls: 0 waits for the server list entry, 1 has
    // asked to join, 2 is in the map, 3 was refused. inMatch() accepts clients after the first
    // only in state 2, which keeps a refused one out of the match steps.
    int& state = joinState_[size_t(k)];
    MenuPilot p = pilot(k);
    net::RoomClient& c = group_->client(k).net().client();
    if (state == 0) {
        r_MenuServerListItem* entry = p.serverEntry(roomName_);
        if (!entry) return Outcome::Wait;
        say(k + 1, "server list shows " + inQuotes(entry->ServerName->text) + "  " + entry->MapName->text +
                       "  " + entry->Players->text + (entry->HasPassword() ? "  (locked)" : ""));
        if (!p.join(roomName_)) return failed("client " + std::to_string(k + 1) + ": " + p.problem());
        // Moves on so that later polls do not press join again.
        state = 1;
        return Outcome::Wait;
    }
    const std::string status = p.shownText("status");
    // A status text counts as a refusal only while the client is outside the room.
    if (!status.empty() && !c.inRoom()) {
        say(k + 1, status);
        state = 3;
        // A wrong --join-password is refused as asked: that refusal and its log line are the outcome.
        if (!options_.wrongJoinPassword() || status != "Could not join the room: wrong password")
            return failed("client " + std::to_string(k + 1) + ": " + status);
        // The expected refusal ends the step with Done, so the run goes on with the other clients.
        expectErrorsSince(k, joinErrorsBefore_[size_t(k)]);
        return Outcome::Done;
    }
    if (c.inRoom() && engine(k).sceneName() == map_) {
        say(k + 1, "joined " + inQuotes(roomName_) + ", in " + map_);
        state = 2;
        return Outcome::Done;
    }
    return Outcome::Wait;
}

} // namespace brix::app
