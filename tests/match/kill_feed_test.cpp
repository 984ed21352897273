/*
 * Follows the kill feed from a message on one client, through the copies of the line on all
 * clients, to the rows drawn by the GUI pass. A line starts when the object tagged "Network"
 * receives a message or when a player joins, picks a team or leaves, and it reaches the other
 * feeds within a few frames. Lines expire after three seconds and at most three are kept, so the
 * fixture waits out the join lines before a test counts anything, and each test reads its own
 * lines before they fade.
 */
#include "bots/WaveHumanSpectatorManager.h"
#include "match/RoomMultiplayerMenu.h"
#include "match/WhoKilledWho.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "progression/m_PrefsHandler.h"
#include "support/MatchWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brix::test {
namespace {

using lobby::TeamTitles;

// Compared exactly with the feed's colours, so the fractions 235/255 and 4/255 are written out to
// full float precision. Team 1 has this colour in "TDM", and "DM" uses it for everybody.
const Color kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
const Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

// Joins the parts as they read on screen. Without a victim the last space is dropped too: "P2",
// "joined battle" and an empty killed give "P2 joined battle".
std::string line(const WhoKillWho& l) {
    return l.killer + " " + l.middleText + (l.killed.empty() ? "" : " " + l.killed);
}
std::vector<std::string> lines(WhoKilledWho* feed) {
    std::vector<std::string> out;
    for (const WhoKillWho& l : feed->whoKillWho)
        out.push_back(line(l));
    return out;
}
using Lines = std::vector<std::string>;

// P1 in team 1, P2 in team 2, the join announcements already faded.
struct KillFeed : ::testing::Test {
    MatchWorld w{2};
    void enter(const char* mode) {
        RoomSpec setup;
        setup.mode = mode;
        ASSERT_TRUE(w.enterAll(setup));
        ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
        ASSERT_TRUE(w.pressJoin(1, TeamTitles::Team2));
        // Half a second more than a line lives, so the lines about joining are gone and each test
        // starts from an empty feed.
        w.h().stepSeconds(3.5);
        ASSERT_TRUE(w.feed(0)->whoKillWho.empty());
    }
    // What the killer's client does when its player killed `victim` (the player code sends this).
    void kill(int killer, const std::string& victim) {
        // The victim travels as a plain name, so it need not belong to a player in the room; the
        // test of the line limit uses "A" to "D".
        w.h().engine(killer).findWithTag("Network")->sendMessage("AddKillNotification", Value(victim));
    }
};

TEST_F(KillFeed, JoinsAndTeamChoicesAreAnnounced) {
    // The rooms are entered by hand here because enter would wait until the very lines under test
    // had faded.
    ASSERT_TRUE(w.connectAll());
    RoomSpec setup;
    setup.mode = "Zombies";
    ASSERT_TRUE(w.create(0, setup));
    ASSERT_TRUE(w.join(1, "Arena"));
    w.h().step(3);
    EXPECT_EQ(lines(w.feed(0)), (Lines{"P1 connected", "P2 connected"}));
    EXPECT_EQ(lines(w.feed(1)), (Lines{"P2 connected"})) << "P1's came before P2 was there";
    ASSERT_TRUE(w.pressJoin(0, TeamTitles::Team1));
    w.h().step(3);
    ASSERT_TRUE(w.pressJoin(1, TeamTitles::TeamZombies));
    EXPECT_EQ(w.feed(1)->whoKillWho.back().middleText, "joined battle") << "a call to all runs here at once";
    w.h().step(3);
    // This feed holds exactly three lines, the most it keeps, so nothing has been pushed out. A
    // team choice names the team, while the zombie choice has its own wording.
    EXPECT_EQ(lines(w.feed(1)), (Lines{"P2 connected", "P1 joined Team_1", "P2 joined battle"}));
}

TEST_F(KillFeed, AKillIsShownEverywhereInTheTeamColoursAndCreditsTheCareer) {
    enter("TDM");
    kill(0, "P2");
    w.h().step(3);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(lines(w.feed(i)), Lines{"P1 killed P2"}) << "client " << i + 1;
        EXPECT_EQ(w.feed(i)->whoKillWho[0].killerColor, kYellow);
        EXPECT_EQ(w.feed(i)->whoKillWho[0].killedColor, kGreen);
    }
    kill(1, "P1");
    w.h().step(3);
    EXPECT_EQ(w.feed(0)->whoKillWho[1].killerColor, kGreen) << "the killer takes its own team's colour";
    EXPECT_EQ(w.feed(0)->whoKillWho[1].killedColor, kYellow);

    PrefsStore& p = w.h().prefs(0);
    // The career counters live in the killer's own preferences: one kill and 100 XP for each kill.
    EXPECT_EQ(m_PrefsHandler::GetInt(p, "Kills"), 1) << "a first kill on a fresh install";
    EXPECT_EQ(m_PrefsHandler::GetInt(p, "XP"), 100);
    kill(0, "P2");
    // Read without stepping a frame, since the killer's client stores the credit while it handles
    // the message.
    EXPECT_EQ(m_PrefsHandler::GetInt(p, "Kills"), 2);
    EXPECT_EQ(m_PrefsHandler::GetInt(p, "XP"), 200);
    EXPECT_EQ(m_PrefsHandler::GetInt(w.h().prefs(1), "Kills"), 1);
    // The second kill read 1, stored 2 and left the 1 it had read in the shared state.
    EXPECT_EQ(w.h().engine(0).local<WhoKilledWho::Shared>().killsSave, 1) << "the count read before the kill";
}

TEST_F(KillFeed, OtherLinesAndOtherModesUseOneColour) {
    // The players are in different teams here as well, so one colour for both comes from the mode
    // and not from the teams.
    enter("DM");
    kill(1, "P1");
    w.h().step(3);
    w.h().engine(0).findWithTag("Network")->sendMessage("PlayerFellDown", Value("P1"));
    w.h().step(3);
    ASSERT_EQ(lines(w.feed(0)), (Lines{"P2 killed P1", "P1 fell down"}));
    for (const WhoKillWho& l : w.feed(0)->whoKillWho) {
        EXPECT_EQ(l.killerColor, kYellow) << line(l);
        EXPECT_EQ(l.killedColor, kYellow) << line(l);
    }
}

TEST_F(KillFeed, AtMostThreeLinesEachForThreeSeconds) {
    enter("TDM");
    WhoKilledWho* feed = w.feed(1);
    // All three are sent without a frame between them, so their order must survive arriving
    // together.
    for (const char* victim : {"A", "B", "C"})
        kill(0, victim);
    w.h().step(2);
    EXPECT_EQ(lines(feed), (Lines{"P1 killed A", "P1 killed B", "P1 killed C"}));
    kill(0, "D");
    w.h().step(2);
    EXPECT_EQ(lines(feed), (Lines{"P1 killed B", "P1 killed C", "P1 killed D"})) << "the oldest goes";
    EXPECT_EQ(feed->whoKillWho[0].middleText, "killed");
    // A line lives 3 seconds from its arrival.
    w.h().stepSeconds(2.8);
    // All lines arrived within a few frames of each other, so at 2.8 seconds none has expired and
    // at 3.1 seconds all have.
    EXPECT_EQ(feed->whoKillWho.size(), 3u);
    w.h().stepSeconds(0.3);
    EXPECT_TRUE(feed->whoKillWho.empty());
}

TEST_F(KillFeed, TheGuiPassDrawsEachLineAsARowTopRight) {
    enter("TDM");
    kill(0, "P2");
    w.h().step(3);
    kill(1, "P1");
    w.h().step(3);
    const Gui& gui = Gui::of(w.h().engine(1));
    float width = float(Screen::of(w.h().engine(1)).width());
    // A row takes up the right 1/3.5 of the screen: at a width of 700 it would start at 500.
    float left = width - width / 3.5f;
    std::vector<const GuiEntry*> boxes = gui.entriesOf(GuiKind::Box);
    std::vector<const GuiEntry*> labels = gui.entriesOf(GuiKind::Label);
    // The new bodies' spawn protection draws its own notice; the feed's labels are the others.
    std::erase_if(labels,
                  [](const GuiEntry* e) { return e->text.find("SPAWN PROTECTION") != std::string::npos; });
    // The player's crosshair draws its bars as boxes of its own style; the feed's boxes are the others.
    std::erase_if(boxes, [](const GuiEntry* e) { return e->style == "crosshair"; });
    // Two lines make two boxes and six labels, because each line draws killer, middle text and
    // victim separately.
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_EQ(labels.size(), 6u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(boxes[i]->rect.x, left);
        // A row is 24 high with a gap of 10, so the tops are at 85 and 119.
        EXPECT_FLOAT_EQ(boxes[i]->rect.y, 85.0f + float(i) * (24.0f + 10.0f)) << "rows 10 pixels apart";
        EXPECT_EQ(boxes[i]->color, Color(1, 1, 1, 0.65f));
    }
    EXPECT_EQ(labels[0]->text, "P1");
    EXPECT_EQ(labels[0]->color, kYellow);
    EXPECT_EQ(labels[1]->text, "killed");
    EXPECT_EQ(labels[1]->color, Color(1, 1, 1, 0.65f));
    EXPECT_EQ(labels[2]->text, "P2");
    EXPECT_EQ(labels[2]->color, kGreen);
    // Each text starts 5 pixels after the end of the one before it, so its place depends on the
    // width of the name and not on fixed columns.
    EXPECT_FLOAT_EQ(labels[1]->rect.x, labels[0]->rect.x + labels[0]->rect.width + 5.0f);
    EXPECT_EQ(labels[3]->text, "P2");
    EXPECT_EQ(labels[3]->color, kGreen);
}

TEST_F(KillFeed, ADepartureIsAnnouncedByTheMasterAndLeavingClearsTheFeed) {
    enter("TDM");
    // The leaver's body on client 0, named after him, which the registry of the living knows.
    WaveHumanSpectatorManager* living = WaveHumanSpectatorManager::instance(w.h().engine(0));
    ASSERT_NE(living, nullptr);
    // Held as a reference that tests false once its object is destroyed, which lets the test ask
    // about the body after the player has left.
    ObjectRef leaverBody = w.copyOf(0, 1);
    ASSERT_TRUE(leaverBody);
    ASSERT_EQ(leaverBody->name(), "P2");
    // The body has to be registered beforehand, or the smaller list at the end would prove
    // nothing.
    ASSERT_EQ(std::count(living->players.begin(), living->players.end(), leaverBody), 1);
    kill(1, "P1");
    w.h().step(3);
    ASSERT_FALSE(w.feed(1)->whoKillWho.empty());
    w.room(1).leaveRoom();
    w.h().step(3);
    EXPECT_TRUE(w.feed(1)->whoKillWho.empty()) << "the leaver's feed is cleared";
    // Client 1 is the only one left in the room and therefore the master, which announces the
    // departure.
    EXPECT_EQ(lines(w.feed(0)), (Lines{"P2 killed P1", "P2 left"}));
    EXPECT_FALSE(leaverBody) << "the service removed the leaver's body";
    ASSERT_EQ(living->players.size(), 1u) << "the leaver's body counts as dead";
    EXPECT_EQ(living->players[0].get(), w.body(0));
}

} // namespace
} // namespace brix::test
