/*
 * Checks how settings are kept under prefixed keys, when a read writes its default, and how the
 * autofire and autorun flags get their first values. The handler tests write through
 * m_PrefsHandler and then look into the same store by full key, which shows what was really
 * written. The fixture tests add GameResources to a harness client instead, so any flag a test
 * wants present must be stored before make() is called. Those two flags use plain keys without the
 * prefix.
 */
#include "progression/GameResources.h"
#include "progression/PrefKeys.h"
#include "progression/m_PrefsHandler.h"
#include "support/Harness.h"

#include "platform/prefs/MemoryPrefsStore.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

using P = m_PrefsHandler;

TEST(PrefsHandler, KeysCarryTheGamePrefixWithoutSeparator) {
    MemoryPrefsStore s;
    P::SetInt(s, "XP", 250);
    EXPECT_EQ(s.getInt("BRIXMOOR v2XP"), 250);
    EXPECT_FALSE(s.hasKey("XP"));
    P::SetBool(s, "Map1", true);
    EXPECT_EQ(s.getInt("BRIXMOOR v2Map1"), 1);
}

TEST(PrefsHandler, ReadWithADefaultStoresItOnceWithoutOneStoresNothing) {
    MemoryPrefsStore s;
    // The key is absent, so this read returns the default and also writes it; the check below
    // finds the 1 in the store.
    EXPECT_EQ(P::GetInt(s, prefkeys::Level, 1), 1);
    EXPECT_EQ(s.getInt("BRIXMOOR v2Level"), 1);
    P::SetInt(s, prefkeys::Level, 4);
    EXPECT_EQ(P::GetInt(s, prefkeys::Level, 1), 4) << "an existing key wins over the default";

    EXPECT_EQ(P::GetInt(s, prefkeys::Kills), 0);
    EXPECT_FALSE(P::HasKey(s, prefkeys::Kills));

    EXPECT_FLOAT_EQ(P::GetFloat(s, prefkeys::Sens, 2.5f), 2.5f);
    EXPECT_FLOAT_EQ(s.getFloat("BRIXMOOR v2sens"), 2.5f);
    EXPECT_FLOAT_EQ(P::GetFloat(s, prefkeys::Volume), 0.0f);
    EXPECT_FALSE(P::HasKey(s, prefkeys::Volume));

    EXPECT_EQ(P::GetString(s, prefkeys::PlayerName), "");
    EXPECT_EQ(P::GetString(s, prefkeys::PlayerName, ""), "");
    EXPECT_FALSE(P::HasKey(s, prefkeys::PlayerName)) << "an empty default never stores anything";
    EXPECT_EQ(P::GetString(s, prefkeys::Player1, "Player1"), "Player1");
    EXPECT_TRUE(P::HasKey(s, prefkeys::Player1));
}

TEST(PrefsHandler, BoolsOfMissionKeys) {
    MemoryPrefsStore s;
    // A mission key has three states: absent, stored false and stored true. GetBool gives false
    // for the first two, so HasKey is needed to tell them apart.
    EXPECT_FALSE(P::GetBool(s, "mission-2"));
    EXPECT_FALSE(P::HasKey(s, "mission-2")) << "locked: absent";
    P::SetBool(s, "mission-2", false);
    EXPECT_FALSE(P::GetBool(s, "mission-2")) << "unlocked, not completed";
    EXPECT_TRUE(P::HasKey(s, "mission-2"));
    P::SetBool(s, "mission-2", true);
    EXPECT_TRUE(P::GetBool(s, "mission-2"));
    // Bools are kept as integers, so a 2 written with SetInt can be read as a bool.
    P::SetInt(s, "mission-3", 2);
    EXPECT_FALSE(P::GetBool(s, "mission-3")) << "only a stored 1 is true";
    EXPECT_TRUE(P::GetBool(s, "mission-4", 1)) << "a default of 1 is stored and read back as true";
    EXPECT_EQ(s.getInt("BRIXMOOR v2mission-4"), 1);
}

TEST(PrefsHandler, RemoveAndDeleteAll) {
    MemoryPrefsStore s;
    P::SetInt(s, "Win", 3);
    // Written straight to the store, so this key has no prefix. Removing "Win" must leave it
    // alone, while DeleteAll must not.
    s.setString("Autofire", "True");
    P::RemoveKey(s, "Win");
    EXPECT_FALSE(P::HasKey(s, "Win"));
    EXPECT_TRUE(s.hasKey("Autofire"));
    P::SetInt(s, "Win", 3);
    P::DeleteAll(s);
    EXPECT_TRUE(s.keys().empty()) << "prefixed and plain keys go";
}

TEST(PrefsHandler, CounterIncrementsReadTheStoredValue) {
    MemoryPrefsStore s;
    // An absent counter counts as 0, and a negative amount subtracts: 0 + 100, then 100 + 30, then
    // 130 - 130.
    EXPECT_EQ(P::AddInt(s, prefkeys::XP, 100), 100);
    EXPECT_EQ(P::AddInt(s, prefkeys::XP, 30), 130);
    EXPECT_EQ(P::AddInt(s, prefkeys::XP, -130), 0);
}

struct GameResourcesTest : ::testing::Test {
    Harness h;
    // The tests read the store right after this returns, without stepping a frame, so the
    // component has to settle the flags while it is being added.
    GameResources* make() {
        GameResources* g = h.engine(0).createObject("Resources")->addComponent<GameResources>();
        return g;
    }
};

TEST_F(GameResourcesTest, EitherFlagMissingTurnsBothOn) {
    // Only one of the two flags is stored here, so even its "False" is replaced by "True".
    h.prefs(0).setString("Autofire", "False");
    GameResources* g = make();
    EXPECT_EQ(h.prefs(0).getString("Autofire"), "True");
    EXPECT_EQ(h.prefs(0).getString("Autorun"), "True");
    EXPECT_EQ(h.log(0).count("autofire is on"), 1u);
    EXPECT_EQ(GameResources::instance(h.engine(0)), g);
}

TEST_F(GameResourcesTest, BothPresentAreLeftAndReadAsStored) {
    h.prefs(0).setString("Autofire", "False");
    h.prefs(0).setString("Autorun", "True");
    GameResources* g = make();
    EXPECT_FALSE(g->autofire());
    EXPECT_TRUE(g->autorun());
    EXPECT_EQ(h.log(0).count("autofire is on"), 0u);
    g->setAutofire(true);
    g->setAutorun(false);
    EXPECT_EQ(h.prefs(0).getString("Autofire"), "True");
    EXPECT_EQ(h.prefs(0).getString("Autorun"), "False");
    // The store is changed behind the component's back; the getter still sees it, so it reads the
    // store on each call and keeps no copy.
    h.prefs(0).setString("Autofire", "yes");
    EXPECT_FALSE(g->autofire()) << "anything but \"True\" reads as off";
}

} // namespace
} // namespace brix::test
