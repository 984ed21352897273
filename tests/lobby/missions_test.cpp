// The single-player front end: mission buttons locked, open or completed from the settings
// store, a mission's offline room and its map, unlocking in order; the number picker; the
// scene-switching helpers.
#include "game/GameRegistry.h"
#include "lobby/CreateRoomOffline.h"
#include "lobby/ListHandlerMaxAi.h"
#include "lobby/MissionProgress.h"
#include "lobby/room_properties.h"
#include "platform/ads/AdService.h"
#include "platform/ui/Button.h"
#include "progression/m_PrefsHandler.h"
#include "support/FrontEnd.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using namespace lobby;

// Googletest builds a new fixture object for each test, so each test starts with its own
// one-client Harness. Progress that a test stores in the settings is set up inside that test.
struct Missions : ::testing::Test {
    Harness h{frontEndOptions(1)};

    // ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, not
    // the calling test. The step after the load gives the scene's components a frame to set up
    // their buttons before looks() reads them. A test may call this again to visit the menu
    // afresh.
    void open() {
        ASSERT_TRUE(h.loadScene(0, "MainSP"));
        h.step();
    }
    // Looks the component up by its scene path at each call, so a caller that has run open() again
    // reads the scene now loaded and not a pointer kept from the earlier one.
    CreateRoomOffline* mission(int n) {
        return h.component<CreateRoomOffline>(0, "Canvas/Missions/Mission" + std::to_string(n));
    }
    // What the player sees of a button: clickable, lock, completed mark, label.
    std::string looks(int n) {
        // The parts are appended in a fixed order: open or locked, then lock, done and label. A
        // finished mission therefore reads "open+done+label" and a closed one "locked+lock", and
        // expected strings must keep that order. The label is found as the button's first child,
        // so that child's position in the scene matters here.
        CreateRoomOffline* m = mission(n);
        GameObject& o = m->gameObject();
        std::string s = o.getComponent<Button>()->isInteractable() ? "open" : "locked";
        if (m->lockIcon->activeSelf()) s += "+lock";
        if (m->completedIcon->activeSelf()) s += "+done";
        if (o.child(0)->activeSelf()) s += "+label";
        return s;
    }
};

// With nothing stored, the first mission must be open without having been unlocked by another, or
// the chain could never start. Missions 2 to 4 show the lock in place of their label.
TEST_F(Missions, AFreshInstallOpensOnlyTheFirstMission) {
    open();
    EXPECT_TRUE(h.room(0).offlineMode());
    EXPECT_EQ(looks(1), "open+label");
    for (int n = 2; n <= 4; ++n)
        EXPECT_EQ(looks(n), "locked+lock") << "mission " << n;
    // click() reports whether the press was accepted. The step after it gives a wrongly accepted
    // press time to create a room before the last check.
    EXPECT_FALSE(mission(2)->gameObject().getComponent<Button>()->click());
    h.step();
    EXPECT_FALSE(h.room(0).inRoom());
}

// Follows one press from the button to the match scene: the flag and log line are there at once,
// the scene and room a few steps later.
TEST_F(Missions, AMissionPlaysInAnOfflineRoomOnItsMap) {
    open();
    CreateRoomOffline* first = mission(1);
    ASSERT_TRUE(first->gameObject().getComponent<Button>()->click());
    EXPECT_TRUE(first->loading);
    EXPECT_TRUE(h.log(0).contains(
        "Offline Weapons Allowed ([WEP02][WEP03][WEP04][WEP05][WEP06][WEP07][WEP08][WEP09])"));
    // Checks the raw flag on each button found, not just the mission buttons, because a second
    // press during the load would ask for another room.
    for (Button* b : h.engine(0).findObjectsOfType<Button>(true))
        EXPECT_FALSE(b->interactable) << b->gameObject().name() << ": no second mission";
    ASSERT_TRUE(h.stepUntil([&] { return h.engine(0).sceneName() == "Royale"; }, 20));
    const net::ClientRoom* room = h.room(0).room();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->isOffline());
    // rfind with start position 0 can match only at the very beginning, so this asks whether the
    // name starts with "Offline" and leaves the rest of it free.
    EXPECT_EQ(room->name().rfind("Offline", 0), 0u) << room->name();
    EXPECT_EQ(room->maxPlayers(), 1);
    EXPECT_EQ(room->lobbyKeys(), offlineLobbyKeys());
    // The whole table is compared, so an extra key fails the test as much as a missing one. The
    // value types count too: RoundKills is an int32_t while MaxBots is a single byte.
    const net::PropertyTable expected = {
        {RoomProps::GameMode, Value("DM")},
        {RoomProps::Map, Value("Royale")},
        {RoomProps::RoundKills, Value(int32_t(3))},
        {RoomProps::Password, Value("")},
        {RoomProps::AIAllowed, Value("Normal")},
        {RoomProps::MaxBots, Value(uint8_t(1))},
        {RoomProps::WeaponsAllowed, Value("[WEP02][WEP03][WEP04][WEP05][WEP06][WEP07][WEP08][WEP09]")},
        {RoomProps::MapUID, Value("M01")},
        {RoomProps::NextMapUID, Value("M02")},
    };
    EXPECT_EQ(room->properties(), expected);
    EXPECT_TRUE(h.room(0).dispatchPaused()) << "until the match scene resumes it";
}

TEST_F(Missions, WinningAMissionMarksItAndOpensTheNextOnTheNextVisit) {
    // Progress is written before the scene loads, because the test expects the buttons to reflect
    // it on the next visit. The call names the mission won and the one it opens: "M01" gets its
    // mark, "M02" loses its lock, and mission 3 stays shut.
    completeMission(h.prefs(0), "M01", "M02");
    open();
    EXPECT_EQ(looks(1), "open+done+label");
    EXPECT_EQ(looks(2), "open+label");
    EXPECT_EQ(looks(3), "locked+lock");

    completeMission(h.prefs(0), "M02", "M03");
    // Playing the first again must not take the second's completion away.
    completeMission(h.prefs(0), "M01", "M02");
    // Opening the scene again makes the buttons take in the two later wins.
    open();
    EXPECT_EQ(looks(2), "open+done+label");
    EXPECT_EQ(looks(3), "open+label");
    EXPECT_EQ(looks(4), "locked+lock");
    // Completed and unlocked are separate facts: "M03" has been opened by winning "M02" but has
    // not been won itself.
    EXPECT_TRUE(isMissionCompleted(h.prefs(0), "M02"));
    EXPECT_TRUE(isMissionUnlocked(h.prefs(0), "M03"));
    EXPECT_FALSE(isMissionCompleted(h.prefs(0), "M03"));
}

// The scene change needs one step, while reaching the lobby needs many, so the second wait has a
// far larger limit. Offline mode is checked last, once the client is really in the online lobby.
TEST_F(Missions, TheWayBackLeavesOfflineModeAndTheFrontEndConnectsOnline) {
    open();
    Button* back = h.component<Button>(0, "Canvas/Back");
    ASSERT_TRUE(back->click());
    h.step();
    EXPECT_EQ(h.engine(0).sceneName(), "Main");
    ASSERT_TRUE(h.stepUntil([&] { return inLobbyMenu(h, 0); }, 300));
    EXPECT_FALSE(h.room(0).offlineMode());
}

// Records what the number picker hands to the match manager.
class MaxAiProbe : public Component {
public:
    // Keeps the calls in order and with repeats, so a test can also see a number that was sent
    // twice or not at all.
    std::vector<int32_t> got;
    void SetMaxAi(int32_t n) { got.push_back(n); }
    // Registers the method under the name "SetMaxAi", so that a message sent by that name reaches
    // the probe. The string must match the sender's exactly.
    static void describe(ComponentType<MaxAiProbe>& t) { t.message("SetMaxAi", &MaxAiProbe::SetMaxAi); }
};

// Works on a copy of the game's registry, so the probe type is added for these tests without
// changing gameRegistry(). The result is a function-local static because the Harness options hold
// its address, which has to stay valid as long as any Harness uses it.
const ComponentRegistry& probeRegistry() {
    static const ComponentRegistry r = [] {
        ComponentRegistry x = gameRegistry();
        x.add<MaxAiProbe>();
        return x;
    }();
    return r;
}

struct Picker : ::testing::Test {
    // The options have to name the extended registry before the Harness is constructed, hence the
    // lambda that prepares them inside the initializer.
    Harness h{[] {
        Harness::Options o = frontEndOptions(1);
        o.registry = &probeRegistry();
        return o;
    }()};
    // Null until add() has built the scene objects, so tests call add() first.
    MaxAiProbe* probe = nullptr;
    // Splices the given text into the JSON of the ListHandlerMaxAi component, so it must be
    // complete fields without a trailing comma, such as "numbers": [1, 2, 4]. The probe's object
    // is listed before the picker and carries the "Network" tag. EXPECT_TRUE is used because
    // ASSERT_TRUE cannot stand in a function that returns a value.
    ListHandlerMaxAi* add(const std::string& fields) {
        std::string err;
        EXPECT_TRUE(h.addSceneText(0,
                                   R"({"objects": [
            {"name": "Network", "tag": "Network", "components": [{"type": "MaxAiProbe"}]},
            {"name": "Picker", "components": [{"type": "Text"}, {"type": "ListHandlerMaxAi", "text": "Picker", )" +
                                       fields + R"(}]}]})",
                                   &err))
            << err;
        probe = h.any<MaxAiProbe>(0);
        return h.any<ListHandlerMaxAi>(0);
    }
    std::string label() { return h.component<Text>(0, "Picker")->text; }
};

// Moves over 1, 2, 4 and presses once beyond each end. An ignored press changes neither the label
// nor the probe's record, which is why seven entries would be wrong: five presses, two of them
// ignored, add three to the two from creation.
TEST_F(Picker, StepsWithinItsNumbersWithoutWrapping) {
    ListHandlerMaxAi* p = add(R"("numbers": [1, 2, 4])");
    EXPECT_EQ(label(), "1");
    p->Previous();
    EXPECT_EQ(label(), "1") << "the first ignores Previous";
    p->Next();
    p->Next();
    EXPECT_EQ(label(), "4");
    p->Next();
    EXPECT_EQ(label(), "4") << "the last ignores Next";
    p->Previous();
    EXPECT_EQ(label(), "2");
    // Creation hands the first number over (awake, then enabling), each step the new one.
    EXPECT_EQ(probe->got, (std::vector<int32_t>{1, 1, 2, 4, 2}));
}

// The index counts from 0, so 2 selects the third of 3, 6, 9. Checking the first recorded number
// makes sure that 3 was not handed over before the start index applied.
TEST_F(Picker, AStartIndexPicksTheFirstShownNumber) {
    add(R"("numbers": [3, 6, 9], "startIndex": 2)");
    EXPECT_EQ(label(), "9");
    EXPECT_EQ(probe->got.front(), 9);
}

// An empty list leaves no valid index, so both steps must do nothing and even creation must send
// no number.
TEST_F(Picker, NoNumbersShowNothingAndLeaveTheMatchAlone) {
    ListHandlerMaxAi* p = add(R"("numbers": [])");
    p->Next();
    p->Previous();
    EXPECT_EQ(label(), "");
    EXPECT_TRUE(probe->got.empty());
}

TEST(SceneHelpers, LoadDisconnectAndBanner) {
    Harness h(frontEndOptions(1));
    // The client goes online first, so that the scene change below has a connection to close.
    ASSERT_TRUE(h.room(0).connect("test"));
    ASSERT_TRUE(h.stepUntil([&] { return h.room(0).inLobby(); }, 20));
    std::string err;
    ASSERT_TRUE(h.addSceneText(0, R"({"objects": [{"name": "Helpers", "components": [
        {"type": "LoadSceneManager"}, {"type": "loadScene"}]}]})",
                               &err))
        << err;
    GameObject* helpers = h.find(0, "Helpers");
    // Messages are matched by name, so the string has to be spelled exactly as the component
    // registers it.
    helpers->sendMessage("showBannerr");
    EXPECT_TRUE(AdService::of(h.engine(0)).bannerShown());
    helpers->sendMessage("LoadSceneName", Value("MainSP"));
    // Checked before the step: the disconnect begins inside the message itself, while the new
    // scene is in place only after the next frame.
    EXPECT_EQ(h.room(0).connectionState(), net::ConnectionState::Disconnecting);
    h.step();
    EXPECT_EQ(h.engine(0).sceneName(), "MainSP");
    // The scene has been replaced since "Helpers" was added, so the second helper gets an object
    // of its own in the new one.
    ASSERT_TRUE(
        h.addSceneText(0, R"({"objects": [{"name": "Next", "components": [{"type": "loadScene"}]}]})"));
    h.find(0, "Next")->sendMessage("loadNextScene", Value("Royale"));
    h.step();
    EXPECT_EQ(h.engine(0).sceneName(), "Royale");
}

} // namespace
} // namespace brix::test
