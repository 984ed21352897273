// Online rooms from the front end, with real clients on a real in-process room service: the
// create-room menu's choices become the room's table, other clients find the room in their
// server lists and join it, and everyone who joined loads the room's map.
#include "lobby/UserText.h"
#include "lobby/room_properties.h"
#include "menus/r_MenuServerListItem.h"
#include "platform/net/NetLimits.h"
#include "platform/ui/Utf8.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"
#include "support/FrontEnd.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using namespace lobby;

// Returns the keys in the table's own iteration order, so an expected list has to be written in
// that order, which is alphabetical in the test below.
std::vector<std::string> keysOf(const net::PropertyTable& t) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : t)
        keys.push_back(k);
    return keys;
}

// The first five fields are what is picked in the menu, the last three what the room must then
// hold. They can differ: Zombies picks 2 bots and gets 8.
struct ModeCase {
    std::string mode;
    std::string map;
    int players, bots, kills;
    // Expected table values.
    std::optional<int32_t> roundKills;
    uint8_t maxZombies;
    int maxPlayers;
};

// Googletest finds this overload by argument lookup and uses it to print a failing parameter as
// its mode name instead of raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.mode;
}

class CreateAndJoin : public ::testing::TestWithParam<ModeCase> {};

// Takes one room through its whole life before the match: created from client 0's menu, checked in
// its own table, listed at client 1, joined, and loaded by both. The order matters, since the
// second client can join only what the service has already published to it.
TEST_P(CreateAndJoin, RoomCarriesTheMenuChoicesAndTheJoinerLoadsItsMap) {
    const ModeCase& c = GetParam();
    Harness h(frontEndOptions(2));
    ASSERT_TRUE(enterLobby(h));
    std::string problem;
    // The braces hold mode, map, room name, password, players, bots and kills. The empty password
    // makes this an open room, which the lock image is checked for later.
    ASSERT_TRUE(createRoomFromMenu(h, 0, {c.mode, c.map, "Arena", "", c.players, c.bots, c.kills}, &problem))
        << problem;

    const net::ClientRoom* room = h.room(0).room();
    ASSERT_NE(room, nullptr);
    // The mode is appended to the typed name, giving for example "Arena: DM". The server list is
    // searched by this full name below.
    EXPECT_EQ(room->name(), "Arena: " + c.mode);
    EXPECT_EQ(room->maxPlayers(), c.maxPlayers);
    EXPECT_EQ(room->lobbyKeys(), onlineLobbyKeys());
    const net::PropertyTable& p = room->properties();
    std::vector<std::string> expectedKeys = {RoomProps::GameMode,   RoomProps::MapName,
                                             RoomProps::MaxZombies, RoomProps::RoundKills,
                                             RoomProps::Version,    RoomProps::WeaponsAllowed};
    EXPECT_EQ(keysOf(p), expectedKeys) << "no password in the table";
    EXPECT_EQ(p.at(RoomProps::MapName), Value(c.map));
    EXPECT_EQ(p.at(RoomProps::GameMode), Value(c.mode));
    // roundKills is dereferenced without a check, so each case in this suite must set it.
    EXPECT_EQ(p.at(RoomProps::RoundKills), Value(*c.roundKills));
    EXPECT_EQ(p.at(RoomProps::MaxZombies), Value(c.maxZombies)) << "a byte";
    EXPECT_EQ(p.at(RoomProps::Version), Value(int32_t(1)));
    EXPECT_EQ(p.at(RoomProps::WeaponsAllowed), Value(weaponRange(1, 24)));

    // The creator's map loads after the fade's second.
    ASSERT_TRUE(h.stepUntil([&] { return h.engine(0).sceneName() == c.map; }, 120));

    // The other client finds it in its list, as the service publishes it.
    ASSERT_TRUE(waitForEntry(h, 1, "Arena: " + c.mode));
    MenuPilot pilot(h.engine(1));
    r_MenuServerListItem* entry = pilot.serverEntry("Arena: " + c.mode);
    EXPECT_EQ(entry->MapName->text, "Map: " + c.map);
    // Searches for the count inside the text, "1/6" for the DM case, so wording around it may
    // change. Only the creator is in the room at this point.
    EXPECT_NE(entry->Players->text.find("1/" + std::to_string(c.maxPlayers)), std::string::npos)
        << entry->Players->text;
    EXPECT_FALSE(entry->m_RoomLockImage->gameObject().activeSelf());
    // Compared in published order, which starts with MapName and RoundKills, unlike the
    // alphabetical order of the room's own table.
    std::vector<std::string> published;
    for (const auto& [k, v] : entry->MyRoom->lobbyProperties)
        published.push_back(k);
    EXPECT_EQ(published, onlineLobbyKeys());

    // join() succeeding means that the press went through. Whether the service admits the client
    // shows only in the wait that follows.
    ASSERT_TRUE(pilot.join("Arena: " + c.mode)) << pilot.problem();
    // The lambda after << runs only when the assertion fails. It then gathers the client's log and
    // its status text, because a timeout alone would not tell why the map did not load.
    ASSERT_TRUE(h.stepUntil([&] { return h.engine(1).sceneName() == c.map; }, 120)) << [&] {
        std::string s;
        for (auto& e : h.log(1).entries())
            s += e.text + "\n";
        s += MenuPilot(h.engine(1)).shownText("status");
        return s;
    }();
    EXPECT_TRUE(h.room(1).inRoom());
    EXPECT_EQ(h.room(1).room()->playerCount(), 2);
    EXPECT_TRUE(h.log(1).contains("Joined room: "));
    // An error logged on either side fails the test even if both maps loaded.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(h.log(i).errors(), std::vector<std::string>{}) << "client " << i;
}

// GunGame and Wave Survival pass 0 kills because these modes offer no such choice, yet their rooms
// get 10 and kWaveSurvivalRoundKills. The player count is taken over as picked in all five.
INSTANTIATE_TEST_SUITE_P(
    FiveModes, CreateAndJoin,
    ::testing::Values(ModeCase{"DM", "Docks", 6, 4, 30, 30, 4, 6},
                      ModeCase{"TDM", "Warehouse", 4, 1, 5, 5, 1, 4},
                      // Zombies shows the normal bot list but takes the survival list's entry.
                      ModeCase{"Zombies", "Foundry", 8, 2, 50, 50, 8, 8},
                      ModeCase{"GunGame", "Royale", 10, 0, 0, 10, 0, 10},
                      ModeCase{"Wave Survival", "Docks", 2, 10, 0, kWaveSurvivalRoundKills, 10, 2}),
    [](const auto& info) {
        // Googletest accepts only letters, digits and underscores in a parameter's name, so the
        // space in "Wave Survival" has to go.
        return std::string(info.param.mode == "Wave Survival" ? "WaveSurvival" : info.param.mode);
    });

} // namespace
} // namespace brix::test

namespace brix::test {
namespace {

using namespace lobby;

// Entering the lobby happens in SetUp and not in a constructor, because ASSERT_TRUE needs a
// function returning void. If it fails, googletest skips the test body.
struct TwoInLobby : ::testing::Test {
    Harness h{frontEndOptions(2)};
    void SetUp() override { ASSERT_TRUE(enterLobby(h)); }
    std::string status(int i) { return MenuPilot(h.engine(i)).shownText("status"); }
};

// Makes two attempts with the same client, so it also shows that a refusal leaves the lobby usable
// for the next one.
TEST_F(TwoInLobby, ALockedRoomRefusesAWrongPasswordAndAdmitsTheRightOne) {
    std::string problem;
    ASSERT_TRUE(createRoomFromMenu(h, 0, {"TDM", "Docks", "Vault", "open sesame"}, &problem)) << problem;
    const net::ClientRoom* room = h.room(0).room();
    EXPECT_EQ(net::findProperty(room->properties(), RoomProps::Password), nullptr)
        << "the password is not in the room table";

    ASSERT_TRUE(waitForEntry(h, 1, "Vault: TDM"));
    MenuPilot b(h.engine(1));
    r_MenuServerListItem* entry = b.serverEntry("Vault: TDM");
    // The listed room carries a flag saying that it is locked, which is all the joining client
    // learns before it tries.
    EXPECT_TRUE(entry->MyRoom->locked);
    for (const auto& [k, v] : entry->MyRoom->lobbyProperties)
        EXPECT_NE(k, RoomProps::Password) << "nothing of the password reaches the lobby";
    EXPECT_TRUE(entry->m_RoomLockImage->gameObject().activeSelf());

    // A wrong password: the service refuses, the player stays in the lobby and reads why.
    ASSERT_TRUE(b.typeJoinPassword("open says me"));
    h.step();
    // The entry is looked up again after the step and not read through the earlier pointer, since
    // the list may have been refreshed in between.
    EXPECT_TRUE(b.serverEntry("Vault: TDM")->m_RoomLockImage->gameObject().activeSelf())
        << "the lock stays shown while any password is typed";
    ASSERT_TRUE(b.join("Vault: TDM")) << b.problem();
    // The refusal comes back from the service some steps later, so the test waits for the status
    // line to fill before reading anything else.
    ASSERT_TRUE(h.stepUntil([&] { return !status(1).empty(); }, 20));
    EXPECT_EQ(status(1), "Could not join the room: wrong password");
    EXPECT_FALSE(h.room(1).inRoom());
    EXPECT_TRUE(h.room(1).inLobby());
    // The flag must be down again, or the client would still count as on its way to a room when
    // the second attempt starts.
    EXPECT_FALSE(lobbyOf(h, 1)->connectingToRoom);
    EXPECT_EQ(h.log(1).count("Failed on connecting to room"), 1u);
    EXPECT_EQ(h.engine(1).sceneName(), "Main");

    // The right one.
    ASSERT_TRUE(b.typeJoinPassword("open sesame"));
    h.step();
    ASSERT_TRUE(b.join("Vault: TDM")) << b.problem();
    ASSERT_TRUE(h.stepUntil([&] { return h.engine(1).sceneName() == "Docks"; }, 120));
    EXPECT_TRUE(h.room(1).inRoom());
}

// The joiner sends a password to a room that has none, and the service must not treat the
// difference as a mismatch.
TEST_F(TwoInLobby, AnOpenRoomAdmitsWhateverIsTypedInThePasswordField) {
    ASSERT_TRUE(createRoomFromMenu(h, 0, {"DM", "Foundry", "Open", ""}));
    ASSERT_TRUE(waitForEntry(h, 1, "Open: DM"));
    MenuPilot b(h.engine(1));
    EXPECT_FALSE(b.serverEntry("Open: DM")->HasPassword());
    ASSERT_TRUE(b.typeJoinPassword("anything"));
    ASSERT_TRUE(b.join("Open: DM"));
    ASSERT_TRUE(h.stepUntil([&] { return h.room(1).inRoom(); }, 20));
}

// Presses three times: twice in a row before the service can answer, and once after the room has
// been entered. The extra presses must neither log an error nor leave a message in the status
// line.
TEST_F(TwoInLobby, AJoinPressedAgainWhileOnItsWayOrInTheRoomReportsNoFailure) {
    ASSERT_TRUE(createRoomFromMenu(h, 0, {"DM", "Foundry", "Busy", ""}));
    ASSERT_TRUE(waitForEntry(h, 1, "Busy: DM"));
    MenuPilot b(h.engine(1));
    ASSERT_TRUE(b.join("Busy: DM"));
    ASSERT_TRUE(b.join("Busy: DM"));
    ASSERT_TRUE(h.stepUntil([&] { return h.room(1).inRoom(); }, 20));
    ASSERT_TRUE(b.join("Busy: DM")) << "the list is still up during the fade";
    // A few steps give a failure reply to the third press time to arrive before its absence is
    // checked.
    h.step(3);
    EXPECT_EQ(h.log(1).errors(), std::vector<std::string>{});
    EXPECT_EQ(status(1), "");
}

TEST_F(TwoInLobby, AnEmptyRoomNameChangesTheNicknameButRequestsNoRoom) {
    MenuPilot a(h.engine(0));
    ASSERT_TRUE(a.typePlayerName("Ada"));
    ASSERT_TRUE(openCreatePanel(h, 0));
    ASSERT_TRUE(a.typeRoomName(""));
    ASSERT_TRUE(a.pressContinue());
    // "Continue" sets the creator's nickname before it looks at the room name, so the level suffix
    // appears even though no room follows.
    EXPECT_EQ(h.room(0).nickname(), "Ada [1]");
    // Waits long enough for a delayed request to show itself. The second client's empty list
    // confirms that nothing was published.
    h.stepSeconds(4);
    EXPECT_EQ(h.room(0).state(), net::ClientState::JoinedLobby);
    EXPECT_TRUE(h.room(1).roomList().empty());
    // Only control characters is empty as well.
    ASSERT_TRUE(a.typeRoomName("\n\t\x7f"));
    ASSERT_TRUE(a.pressContinue());
    h.step(3);
    EXPECT_EQ(h.room(0).state(), net::ClientState::JoinedLobby);
}

// holdOne tells whether the Alpha1 key is down while "continue" is pressed.
struct NicknameCase {
    std::string name;
    bool holdOne;
    std::string nickname;
};

// Both conditions are needed for the name followed by three spaces: the key held and the exact
// name. The other cases each break one of them, by another name, by a released key or by a
// different first letter, and get the level instead.
TEST_F(TwoInLobby, TheCreatorsNicknameCarriesTheLevelSaveForTheHeldOneAndTheNamedPlayer) {
    const NicknameCase cases[] = {
        {"Parvolinde", true, "Parvolinde   "},
        {"Marek", true, "Marek [1]"},
        {"Parvolinde", false, "Parvolinde [1]"},
        {"parvolinde", true, "parvolinde [1]"},
    };
    MenuPilot a(h.engine(0));
    for (const NicknameCase& c : cases) {
        ASSERT_TRUE(a.typePlayerName(c.name)) << a.problem();
        EXPECT_EQ(h.room(0).nickname(), c.name) << "typing sets the plain name";
        // Without a room name no room is requested, so every case can press "continue".
        ASSERT_TRUE(openCreatePanel(h, 0));
        ASSERT_TRUE(a.typeRoomName(""));
        // The key is set before the step, so a frame has passed with it down by the time the
        // button is pressed.
        h.input(0).setKey(Key::Alpha1, c.holdOne);
        h.step();
        ASSERT_TRUE(a.pressContinue());
        EXPECT_EQ(h.room(0).nickname(), c.nickname) << c.name << (c.holdOne ? " holding 1" : "");
        // Releases the key and returns to the server list, so the next case starts from the same
        // state and openCreatePanel() works again.
        h.input(0).setKey(Key::Alpha1, false);
        ASSERT_TRUE(a.backToServers());
        h.step(2);
    }
}

// The two names differ because the suffix is added by creating a room, not by joining one. With a
// stored level of 4 the host becomes "Host [4]", while the guest enters with exactly what was
// typed.
TEST_F(TwoInLobby, AJoinerKeepsItsPlainNameAndTheCreatorShowsItsRank) {
    m_PrefsHandler::SetInt(h.prefs(0), prefkeys::Level, 4);
    ASSERT_TRUE(MenuPilot(h.engine(0)).typePlayerName("Host"));
    ASSERT_TRUE(MenuPilot(h.engine(1)).typePlayerName("Guest"));
    ASSERT_TRUE(createRoomFromMenu(h, 0, {"TDM", "Docks", "Ranked", ""}));
    ASSERT_TRUE(waitForEntry(h, 1, "Ranked: TDM"));
    ASSERT_TRUE(MenuPilot(h.engine(1)).join("Ranked: TDM"));
    ASSERT_TRUE(h.stepUntil([&] { return h.room(1).inRoom(); }, 20));
    // Read from the joiner's side, which shows that the creator's decorated name travelled through
    // the service. The list is compared in order, creator first.
    std::vector<std::string> names;
    for (const net::RoomMember& m : h.room(1).room()->members())
        names.push_back(m.nickname);
    EXPECT_EQ(names, (std::vector<std::string>{"Host [4]", "Guest"}));
}

// The stored number is limited to 1 to 10 for display: 0 and -5 both show as 1, and 12 shows as
// 10.
TEST_F(TwoInLobby, AStoredRankOutsideTheTableShowsAsTheNearestRankInTheNickname) {
    struct Case {
        int stored;
        std::string nickname;
    };
    MenuPilot a(h.engine(0));
    ASSERT_TRUE(a.typePlayerName("Ada"));
    // At the top the lobby stores the top rank every frame, so the case above the table comes last.
    for (const Case& c : {Case{0, "Ada [1]"}, Case{-5, "Ada [1]"}, Case{12, "Ada [10]"}}) {
        m_PrefsHandler::SetInt(h.prefs(0), prefkeys::Level, c.stored);
        h.step(); // the lobby reads the rank every frame
        ASSERT_TRUE(openCreatePanel(h, 0));
        ASSERT_TRUE(a.typeRoomName("")); // no room: only the nickname changes
        ASSERT_TRUE(a.pressContinue());
        EXPECT_EQ(h.room(0).nickname(), c.nickname) << "stored rank " << c.stored;
        ASSERT_TRUE(a.backToServers());
        h.step(2);
    }
}

TEST_F(TwoInLobby, AModeTheMenuDoesNotOfferMakesARoomWithoutLimitsOrBots) {
    ASSERT_TRUE(openCreatePanel(h, 0));
    // Set directly on the menu component, because the drop-down has no entry for this mode. No
    // room name is typed, so the one already in the menu is used.
    menuOf(h, 0)->m_GameMode = GameModes::YouVsBots;
    ASSERT_TRUE(MenuPilot(h.engine(0)).pressContinue());
    ASSERT_TRUE(h.stepUntil([&] { return h.room(0).inRoom(); }, 20));
    const net::ClientRoom* room = h.room(0).room();
    // The missing size arrives as 0 and does not keep the creator out of its own room.
    EXPECT_EQ(room->maxPlayers(), 0);
    EXPECT_EQ(net::findProperty(room->properties(), RoomProps::RoundKills), nullptr);
    EXPECT_EQ(net::findProperty(room->properties(), RoomProps::MaxZombies), nullptr);
    EXPECT_EQ(room->properties().at(RoomProps::GameMode), Value("YouVsBots"));
}

TEST_F(TwoInLobby, AnyNameAnyLengthNeitherBreaksTheNicknameNorTheRoomList) {
    // Each round adds seven bytes when the source is UTF-8: a two-byte letter, a plain one, two
    // control characters, a byte that UTF-8 never uses and a lead byte without its continuation.
    // After 500 rounds that is 3500 bytes, beyond what a name may hold.
    std::string wild;
    for (int i = 0; i < 500; ++i)
        wild += "Ωx\n\x01\xff\xc3";
    MenuPilot a(h.engine(0));
    ASSERT_TRUE(a.typePlayerName(wild));
    const std::string& nick = h.room(0).nickname();
    // Bytes and characters are limited separately, since a letter such as Ω takes two bytes. This
    // is the byte limit; the character limit is checked on the menu's name below.
    EXPECT_LE(nick.size(), kMaxPlayerNameBytes);
    EXPECT_EQ(nick.find('\n'), std::string::npos);
    // The stored name equals the cleaned one, so the next start does not read the raw text back.
    EXPECT_EQ(m_PrefsHandler::GetString(h.prefs(0), prefkeys::PlayerName), nick);
    EXPECT_LE(utf8::length(menuOf(h, 0)->GetPlayerName()), size_t(kMaxPlayerNameChars));

    ASSERT_TRUE(openCreatePanel(h, 0));
    ASSERT_TRUE(a.typeRoomName(wild));
    ASSERT_TRUE(a.typeRoomPassword(wild));
    ASSERT_TRUE(a.pressContinue());
    ASSERT_TRUE(h.stepUntil([&] { return h.room(0).inRoom(); }, 20)) << a.shownText("status");
    const std::string name = h.room(0).room()->name();
    EXPECT_LE(name.size(), net::kMaxRoomNameBytes);
    // The suffix must survive the cut, so the typed part is shortened to leave room for it.
    EXPECT_TRUE(name.ends_with(": " + menuOf(h, 0)->m_GameMode)) << "the room name gives way, not the mode";
    EXPECT_EQ(name.find('\n'), std::string::npos);
    // Cleaning the name once more changes nothing, which shows that it was already printable and
    // was not cut in the middle of a character.
    EXPECT_EQ(name, printableText(name));

    // The other client lists it and gets in with the same typing.
    ASSERT_TRUE(waitForEntry(h, 1, name));
    MenuPilot b(h.engine(1));
    // Both clients type the same overlong text, and the join succeeds only if each side's handling
    // of it gives the service matching passwords.
    ASSERT_TRUE(b.typeJoinPassword(wild));
    ASSERT_TRUE(b.join(name));
    ASSERT_TRUE(h.stepUntil([&] { return h.room(1).inRoom(); }, 20)) << b.shownText("status");
}

} // namespace
} // namespace brix::test
