// The lobby's server list: entries from the service's room list, their texts and lock, the
// clear flag, rooms that leave the list, the refresh bound and the search.
#include "lobby/room_properties.h"
#include "menus/r_MenuServerListItem.h"
#include "support/FrontEnd.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using namespace lobby;

// Client 1 browses in the front end; clients 2 and 3 are other programs on the service that
// make rooms.
struct ServerList : ::testing::Test {
    // Harness indexes start at 0: index 0 is the browsing client, 1 and 2 are the room makers.
    Harness h{frontEndOptions(3)};
    r_MenuUIController* m = nullptr;
    MenuPilot pilot{h.engine(0)};

    // The room makers connect directly and load no scene; only the browser runs the menu. All
    // three must be in the lobby before a test makes a room, and the menu exists only once its
    // scene is in.
    void SetUp() override {
        ASSERT_TRUE(h.room(1).connect(ConnectMenu::kGameVersion));
        ASSERT_TRUE(h.room(2).connect(ConnectMenu::kGameVersion));
        h.engine(0).loadScene("Main");
        ASSERT_TRUE(h.stepUntil(
            [&] { return inLobbyMenu(h, 0) && h.room(1).inLobby() && h.room(2).inLobby(); }, 300));
        m = menuOf(h, 0);
    }
    // Creates a room and waits until its creator is inside. The creator then stays in it, so a
    // test that needs two rooms at once passes 2 for the second.
    void makeRoom(const std::string& name, int maxPlayers, const std::string& map,
                  const std::string& password = {}, int creator = 1) {
        net::RoomOptions o;
        o.maxPlayers = maxPlayers;
        o.password = password;
        o.properties[RoomProps::MapName] = Value(map);
        o.lobbyKeys = onlineLobbyKeys();
        ASSERT_TRUE(h.room(creator).createRoom(name, o)) << h.room(creator).lastError();
        ASSERT_TRUE(h.stepUntil([&] { return h.room(creator).inRoom(); }, 20));
    }
    // An entry marked as destroyed can still hang under Content for a while, so only live ones
    // count.
    size_t liveEntryObjects() {
        size_t n = 0;
        for (const auto& c : m->Content->children())
            n += c->isDestroyed() ? 0 : 1;
        return n;
    }
    // Keeps the order of the entries, so comparing with a list checks the order too.
    std::vector<std::string> shownNames() {
        std::vector<std::string> out;
        for (r_MenuServerListItem* e : pilot.serverEntries())
            out.push_back(e->ServerName->text);
        return out;
    }
};

TEST_F(ServerList, ANewEntryShowsItsCountWithoutThePrefixUntilItsFirstUpdate) {
    makeRoom("Quay: TDM", 6, "Docks", "pw");
    ASSERT_TRUE(waitForEntry(h, 0, "Quay: TDM", 400));
    r_MenuServerListItem* e = pilot.serverEntry("Quay: TDM");
    EXPECT_EQ(e->MapName->text, "Map: Docks");
    EXPECT_TRUE(e->m_RoomLockImage->gameObject().activeSelf());
    EXPECT_EQ(e->Players->text, "1/6");
    // The entry exists by now, so this call with the clear flag off updates it in place; creating
    // it wrote the bare "1/6", updating adds the prefix.
    m->PopulateServerList(*e->MyRoom, false);
    EXPECT_EQ(e->Players->text, "Players: 1/6");
    EXPECT_EQ(m->RoomsCountTxt->text, "Rooms : 1");
    EXPECT_EQ(m->PlayersCountTxt->text, "Players : 1");
}

TEST_F(ServerList, TheClearFlagRemovesAListedRoomAndCreatesAMissingOne) {
    makeRoom("Yard: DM", 4, "Warehouse");
    ASSERT_TRUE(waitForEntry(h, 0, "Yard: DM"));
    // A copy, because the entry that holds MyRoom is removed by the next call and the info is
    // needed after that.
    net::RoomInfo info = *pilot.serverEntry("Yard: DM")->MyRoom;
    EXPECT_TRUE(m->ServerAlreadyExists(info));
    // With the flag set the call acts as a switch: a listed room is removed, and the same call
    // repeated below finds it missing and creates it.
    m->PopulateServerList(info, true);
    EXPECT_FALSE(m->ServerAlreadyExists(info));
    EXPECT_EQ(m->GetServer(info), nullptr);
    m->PopulateServerList(info, true);
    EXPECT_TRUE(m->ServerAlreadyExists(info));
    // Another room under the same name (created later) is another entry.
    net::RoomInfo other = info;
    // An entry is matched by its order as well as its name, so changing the order alone makes it a
    // different room.
    other.order += 100;
    EXPECT_FALSE(m->ServerAlreadyExists(other));
}

TEST_F(ServerList, ARoomThatLeavesTheListLosesItsEntryAtTheNextFrame) {
    makeRoom("Brief: DM", 4, "Docks");
    ASSERT_TRUE(waitForEntry(h, 0, "Brief: DM"));
    h.room(1).leaveRoom();
    // The room's only player has left, so the service drops it; the step after this gives the menu
    // its frame to remove the entry.
    ASSERT_TRUE(h.stepUntil([&] { return h.room(0).roomList().empty(); }, 20));
    h.step();
    EXPECT_TRUE(shownNames().empty());
}

TEST_F(ServerList, AnEmptyRoomCausesAtMostOneFullRefreshAFrame) {
    makeRoom("Full: DM", 4, "Docks");
    ASSERT_TRUE(waitForEntry(h, 0, "Full: DM"));
    ConnectMenu* cm = lobbyOf(h, 0);
    // The service never lists a room without players; one coming from elsewhere must not make
    // the list refresh itself without end (GetRooms -> refresh -> GetRooms -> ...).
    net::RoomInfo empty;
    // The player count is left untouched, which makes this the room without players; its own order
    // number keeps it apart from the real one.
    empty.name = "Ghost: DM";
    empty.order = 999;
    empty.maxPlayers = 4;
    cm->allRooms.push_back(empty);
    // Taken after the wait above, so that only the calls caused by the two GetRooms calls below
    // are counted.
    const size_t before = h.log(0).count("PopulateServerList");
    cm->GetRooms();
    cm->GetRooms();
    const size_t calls = h.log(0).count("PopulateServerList") - before;
    EXPECT_LE(calls, 3u) << "one refresh in this frame, then plain updates";
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Full: DM"}));

    // An entry made for such a room asks for a refresh every frame, which drops it.
    m->PopulateServerList(empty, false);
    // Populating directly goes round GetRooms, so the ghost does get an entry beside the real room
    // until the following steps drop it.
    EXPECT_EQ(shownNames().size(), 2u);
    h.step(2);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Full: DM"}));
}

TEST_F(ServerList, TheRefreshButtonListsOnlyRoomsMatchingTheSearchIgnoringCase) {
    makeRoom("Alpha Base: TDM", 4, "Docks");
    makeRoom("Beta: DM", 4, "Docks", {}, 2);
    ASSERT_TRUE(waitForEntry(h, 0, "Beta: DM"));
    ASSERT_TRUE(pilot.typeSearch("BASE"));
    ASSERT_TRUE(pilot.pressRefresh());
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Alpha Base: TDM"}));
    // Without this step the second press of the button would fall into the same frame as the
    // first.
    h.step(); // one full refresh a frame
    ASSERT_TRUE(pilot.typeSearch("zeta"));
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Alpha Base: TDM", "Beta: DM"}))
        << "typing refreshes unfiltered";
    ASSERT_TRUE(pilot.pressRefresh());
    EXPECT_TRUE(shownNames().empty());
}

// In UTF-8 these letters take two bytes each, so lowering only A to Z would leave "ÄRENA" and
// "ärena" different. The two searches go opposite ways, one typed in small letters and one in
// capitals, so both the name and the search text must be folded.
TEST_F(ServerList, TheSearchIgnoresCaseBeyondAscii) {
    makeRoom("ÄRENA: TDM", 4, "Docks");
    makeRoom("Ærø: DM", 4, "Docks", {}, 2);
    ASSERT_TRUE(waitForEntry(h, 0, "Ærø: DM"));
    ASSERT_TRUE(pilot.typeSearch("ärena"));
    ASSERT_TRUE(pilot.pressRefresh());
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"ÄRENA: TDM"}));
    h.step();
    ASSERT_TRUE(pilot.typeSearch("ÆRØ"));
    ASSERT_TRUE(pilot.pressRefresh());
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"Ærø: DM"}));
}

TEST_F(ServerList, ADisconnectionClearsTheList) {
    makeRoom("Gone: DM", 4, "Docks");
    ASSERT_TRUE(waitForEntry(h, 0, "Gone: DM"));
    ASSERT_TRUE(pilot.pressChangeServer());
    h.step(3);
    EXPECT_TRUE(shownNames().empty());
    // Counts the objects themselves, which catches an entry that is gone from the list but still
    // left in the scene.
    EXPECT_EQ(liveEntryObjects(), 0u);
}

} // namespace
} // namespace brix::test
