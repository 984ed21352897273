/*
 * Puts several harness clients into a match without going through the menus, and lets tests reach
 * each client's match manager, HUD, body and properties. MatchData prepares a data directory, and
 * MatchWorld builds the harness on it and gives every client a RoomEntry that outlives scene
 * changes. Online, clients connect first and then create or join a room; joining makes RoomEntry
 * load the room's map, and waitInMatch steps until the match manager exists. enterAll runs that
 * sequence for all clients, while createOffline is the single-client route.
 */
#include "support/MatchWorld.h"

#include "lobby/OnlineRoom.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/WhoKilledWho.h"
#include "match/r_GameUIController.h"
#include "platform/net/NetworkView.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace brix::test {

namespace {

// Stands in for the front end's room entry: on joining a room, pause the dispatch and load the
// room's map (online "MapName", offline "Map").
class RoomEntry : public Component {
public:
    // Reached through the "OnJoinedRoom" message registered in describe. A room with neither map
    // property is left alone: no load, and the dispatch keeps running.
    void OnJoinedRoom() {
        net::RoomClient& c = NetBinding::of(engine())->client();
        if (!c.room()) return;
        const auto& p = c.room()->properties();
        const std::string* map = net::propertyAs<std::string>(p, lobby::RoomProps::MapName);
        if (!map) map = net::propertyAs<std::string>(p, lobby::RoomProps::Map);
        if (!map) return;
        // Paused before the load is requested, so that room events are held back instead of
        // reaching the scene that is about to be replaced.
        c.setDispatchPaused(true);
        engine().loadScene(*map);
    }
    static void describe(ComponentType<RoomEntry>& t) { t.message("OnJoinedRoom", &RoomEntry::OnJoinedRoom); }
};

// Numbers the directories within one process, so two MatchData objects alive together get names
// ending in -0 and -1 and do not delete each other's files.
std::atomic<int> dataDirs{0};

} // namespace

MatchData::MatchData() {
    namespace fs = std::filesystem;
    fs::path src = BRIX_DATA_DIR;
    dir_ = fs::temp_directory_path() /
           ("brix-match-" + std::to_string(::getpid()) + "-" + std::to_string(dataDirs.fetch_add(1)));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "scenes");
    // Links avoid copying the data. Removing the directory later deletes the links and not what
    // they point to.
    fs::create_directory_symlink(src / "resources", dir_ / "resources");
    fs::create_directory_symlink(src / "physics", dir_ / "physics");
    for (const auto& e : fs::directory_iterator(src / "scenes")) {
        std::string name = e.path().stem().string();
        // The front-end scenes must not be linked, because the stubs written below would then go
        // through the link and overwrite the real files.
        if (name != "Main" && name != "MainSP")
            fs::create_symlink(e.path(), dir_ / "scenes" / e.path().filename());
    }
    for (const char* front : {"Main", "MainSP"})
        std::ofstream(dir_ / "scenes" / (std::string(front) + ".json"))
            << R"({"objects": [{"name": "FrontEnd"}]})";
}

MatchData::~MatchData() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

MatchWorld::MatchWorld(int clients, Harness::Options options) {
    // The client count and data directory replace whatever the caller's options held; the other
    // options are kept.
    options.clients = clients;
    options.dataDir = data_.dir();
    h_ = std::make_unique<Harness>(std::move(options));
    for (int i = 0; i < clients; ++i) {
        GameObject* o = h_->engine(i).createObject("RoomEntry");
        // Without this the map load would destroy the component, and a later join on the same
        // client would load nothing.
        o->dontDestroyOnLoad = true;
        o->addComponent<RoomEntry>();
        // What the lobby stores on a first start: the default character of each team.
        PrefsStore& p = h_->prefs(i);
        // Key and value come from the same call, so each team's key holds its own text as the
        // chosen character.
        for (int team = 1; team <= 3; ++team)
            m_PrefsHandler::SetString(p, prefkeys::playerCharacter(team), prefkeys::playerCharacter(team));
    }
}

bool MatchWorld::connectAll() {
    for (int i = 0; i < h_->size(); ++i) {
        // Clients are named from 1, so client 0 is "P1". The name is set before connecting.
        room(i).setNickname("P" + std::to_string(i + 1));
        if (!room(i).connect("test")) return false;
    }
    // connect only starts the process, so all clients are stepped together until each one is in
    // the lobby.
    return h_->stepUntil(
        [&] {
            for (int i = 0; i < h_->size(); ++i)
                if (!room(i).inLobby()) return false;
            return true;
        },
        100);
}

bool MatchWorld::create(int i, const RoomSpec& setup) {
    // The table is written by the front end's own rules, so a change there shows in match tests.
    lobby::RoomChoice choice;
    choice.mode = setup.mode;
    choice.map = setup.map;
    choice.killLimit = setup.roundKills;
    choice.bots = setup.maxZombies;
    choice.maxPlayers = 8;
    choice.weapons = setup.weapons;
    net::RoomOptions o = lobby::onlineRoomOptions(choice);
    // Applied last and with overwriting, so a test can replace a property the rules have just set
    // as well as add new ones.
    for (const auto& [k, v] : setup.extra)
        o.properties.insert_or_assign(k, v);
    if (!room(i).createRoom(setup.name, o)) return false;
    return waitInMatch(i);
}

bool MatchWorld::join(int i, const std::string& roomName) {
    if (!room(i).joinRoom(roomName)) return false;
    return waitInMatch(i);
}

bool MatchWorld::enterAll(const RoomSpec& setup) {
    if (!connectAll() || !create(0, setup)) return false;
    // Each client is in the match before the next one joins, so the join order follows the client
    // index, with client 0 as the creator.
    for (int i = 1; i < h_->size(); ++i)
        if (!join(i, setup.name)) return false;
    return true;
}

bool MatchWorld::createOffline(int i, int kills, const std::string& mapUID, const std::string& nextMapUID) {
    using namespace lobby;
    if (!room(i).setOfflineMode(true)) return false;
    // Switching to offline mode is followed by a wait for the connected state, and only then is
    // the room created.
    if (!h_->stepUntil([&] { return room(i).state() == net::ClientState::ConnectedToMaster; }, 20))
        return false;
    net::RoomOptions o;
    o.maxPlayers = 1;
    // Written out here, unlike in create, so a change to the front end's online rules does not
    // reach this table. It sets Map and not MapName, which RoomEntry falls back to.
    o.properties = {{RoomProps::GameMode, Value(GameModes::DM)},
                    {RoomProps::Map, Value("Royale")},
                    {RoomProps::RoundKills, Value(int32_t(kills))},
                    {RoomProps::Password, Value("")},
                    {RoomProps::AIAllowed, Value(kDefaultBotFolders)},
                    {RoomProps::MaxBots, botCountValue(1)},
                    {RoomProps::WeaponsAllowed, Value("[WEP02][WEP03]")},
                    {RoomProps::MapUID, Value(mapUID)},
                    {RoomProps::NextMapUID, Value(nextMapUID)}};
    o.lobbyKeys = offlineLobbyKeys();
    if (!room(i).createRoom("Offline1", o)) return false;
    return waitInMatch(i);
}

bool MatchWorld::waitInMatch(int i, int maxFrames) {
    // The result is kept while one more frame runs, so that frame is also run after a timeout.
    bool ok = h_->stepUntil([&] { return rmm(i) != nullptr; }, maxFrames);
    // One more frame: the manager and the HUD have started.
    h_->step();
    return ok;
}

RoomMultiplayerMenu* MatchWorld::rmm(int i) {
    return RoomMultiplayerMenu::instance(h_->engine(i));
}
r_GameUIController* MatchWorld::hud(int i) {
    return r_GameUIController::instance(h_->engine(i));
}
WhoKilledWho* MatchWorld::feed(int i) {
    return h_->engine(i).findObjectOfType<WhoKilledWho>();
}

bool MatchWorld::pressJoin(int i, lobby::TeamTitles team) {
    return pilot(i).pressJoin(team);
}

GameObject* MatchWorld::body(int i) {
    RoomMultiplayerMenu* m = rmm(i);
    // Null while there is no match manager, and also while the manager has no player body.
    return m ? m->Player.get() : nullptr;
}

// The object on client i that stands for client j's body. The view id is the same on both clients,
// so it is read from j's own body and looked up in i's engine. Null if j has no body, the body has
// no view, or i has no object with that id.
GameObject* MatchWorld::copyOf(int i, int j) {
    GameObject* b = body(j);
    NetworkView* v = b ? b->getComponent<NetworkView>() : nullptr;
    NetworkView* there = v ? NetworkView::find(h_->engine(i), v->viewId) : nullptr;
    return there ? &there->gameObject() : nullptr;
}

void MatchWorld::setKills(int i, int kills) {
    room(i).setLocalPlayerProperties({{lobby::PlayerProps::Kills, Value(int32_t(kills))}});
}

std::string MatchWorld::team(int i) {
    const std::string* t =
        net::propertyAs<std::string>(room(i).localPlayerProperties(), lobby::PlayerProps::TeamName);
    // A player without a team property gives an empty string.
    return t ? *t : std::string();
}

int32_t MatchWorld::roomInt(int i, const char* key) {
    const net::ClientRoom* r = room(i).room();
    const int32_t* v = r ? net::propertyAs<int32_t>(r->properties(), key) : nullptr;
    // -1 covers both being in no room and finding no such integer, so it cannot be told apart from
    // a stored -1.
    return v ? *v : -1;
}

} // namespace brix::test
