/*
 * Checks the two spectator lists, one of players and one of bots, by calling their spawn and death
 * methods directly on one engine and reading the public lists back as names. The lists differ in
 * what they are given: the human one takes an object, while the bot one takes a view id on spawn
 * and has to find the object itself. Tests that destroy an object step the harness before they
 * look at a list.
 */
#include "bots/WaveHumanSpectatorManager.h"
#include "bots/WaveZombieSpectatorManager.h"
#include "platform/net/NetworkView.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace brix::test {
namespace {

struct SpectatorTest : ::testing::Test {
    // Members are initialised in the order they stand, so the harness must come before the engine
    // and the engine before both managers.
    Harness h;
    Engine& e = h.engine(0);
    WaveHumanSpectatorManager* humans = e.createObject("Humans")->addComponent<WaveHumanSpectatorManager>();
    WaveZombieSpectatorManager* bots = e.createObject("Bots")->addComponent<WaveZombieSpectatorManager>();
    GameObject* player(const std::string& n) { return e.createObject(n); }
    // A reference whose object was destroyed tests false and becomes "(gone)", so dead entries
    // keep their place and can be counted.
    std::vector<std::string> names(const std::vector<ObjectRef>& list) {
        std::vector<std::string> out;
        for (const ObjectRef& r : list)
            out.push_back(r ? r->name() : "(gone)");
        return out;
    }
};

TEST_F(SpectatorTest, ASpawnAnnouncedTwiceIsListedOnce) {
    EXPECT_EQ(WaveHumanSpectatorManager::instance(e), humans);
    // Switched off first, so that the last check can show that a spawn turned it on.
    humans->setEnabled(false);
    GameObject* a = player("A");
    humans->PlayerSpawned(a);
    humans->PlayerSpawned(a);
    humans->PlayerSpawned(player("B"));
    EXPECT_EQ(names(humans->players), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(humans->happendAtleastOnce);
    EXPECT_TRUE(humans->enabled()) << "a spawn enables the registry";
}

TEST_F(SpectatorTest, ADeathClearsEveryMissingEntry) {
    std::vector<GameObject*> ps;
    for (const char* n : {"A", "B", "C", "D", "E"}) {
        ps.push_back(player(n));
        humans->PlayerSpawned(ps.back());
    }
    // B and C are neighbours on purpose: a loop that erased while moving forward would skip the
    // second of them.
    e.destroy(ps[1]);
    e.destroy(ps[2]);
    h.step();
    EXPECT_EQ(names(humans->players), (std::vector<std::string>{"A", "(gone)", "(gone)", "D", "E"}))
        << "destroyed entries stay until the next death";
    humans->PlayerDied(ps[4]);
    EXPECT_EQ(names(humans->players), (std::vector<std::string>{"A", "D"}));
    humans->PlayerDied(player("Stranger"));
    EXPECT_EQ(humans->players.size(), 2u) << "removing an unlisted object changes nothing";
}

TEST_F(SpectatorTest, BotsAreListedByViewIdWhileTheyExist) {
    EXPECT_EQ(WaveZombieSpectatorManager::instance(e), bots);
    GameObject* zombie = e.createObject("Zombie");
    zombie->addComponent<NetworkView>()->setViewId(1001);
    GameObject* late = e.createObject("Late");
    late->addComponent<NetworkView>()->setViewId(1002);
    e.destroy(late);
    h.step();

    bots->ZombieSpawned(1001);
    bots->ZombieSpawned(1002); // its notice comes after it was destroyed
    bots->ZombieSpawned(4242); // no such object
    EXPECT_EQ(names(bots->players), (std::vector<std::string>{"Zombie"}));
    bots->ZombieDied(zombie);
    EXPECT_TRUE(bots->players.empty());
}

} // namespace
} // namespace brix::test
