// The match runner's player pilot on a real body in a "DM" room on Warehouse: it notices a
// waypoint after its skill's reaction time and turns to it no faster than its skill allows, it
// plays the same with the same seed, and everything it does goes through the input: replaying
// its keys and mouse on a twin client moves the twin's body exactly the same. It fights: an
// enemy in sight is noticed, turned to and shot down, with the trigger pulled only once the aim
// is on it, never at a teammate; it reloads and changes weapons, and fires each weapon as it
// needs. Also the skill table it plays by.
#include "bots/BotWorld.h"
#include "game/PilotSkills.h"
#include "game/PlayerPilot.h"
#include "match/WhoKilledWho.h"
#include "platform/render/Camera.h"
#include "support/MatchWorld.h"
#include "weapons/WeaponManager.h"
#include "weapons/WeaponScript.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brix::test {
namespace {

std::optional<PilotSkills> shippedSkills() {
    std::string error;
    std::optional<PilotSkills> t = PilotSkills::load(PilotSkills::fileIn(BRIX_DATA_DIR), error);
    EXPECT_TRUE(t) << error;
    return t;
}

// One player in a room of its own with a body standing at its spawn point, facing +x.
struct Playing {
    explicit Playing(uint64_t seed = 1) : w(1, options(seed)) {}

    static Harness::Options options(uint64_t seed) {
        Harness::Options o;
        o.seed = seed;
        return o;
    }
    bool start(const std::string& weapons = "") {
        RoomSpec setup;
        setup.mode = lobby::GameModes::DM;
        setup.weapons = weapons;
        if (!w.connectAll() || !w.create(0, setup) || !w.pressJoin(0, lobby::TeamTitles::Team1)) return false;
        if (!w.h().stepUntil([&] { return w.body(0) != nullptr; }, 50)) return false;
        w.h().step(10); // settled on the floor
        return true;
    }
    Engine& engine() { return w.h().engine(0); }
    GameObject& body() { return *w.body(0); }
    const Transform& view() { return body().getComponentInChildren<Camera>()->transform(); }
    void step() { w.h().step(); }

    MatchWorld w;
};

// The controls the pilot works, as the input layer holds them during a frame.
struct Controls {
    float horizontal = 0, vertical = 0, mouseX = 0, mouseY = 0;
    bool w = false, a = false, s = false, d = false, run = false, jump = false;
    bool operator==(const Controls&) const = default;

    static Controls of(const Input& in) {
        return {in.getAxis("Horizontal"), in.getAxis("Vertical"), in.getAxis("Mouse X"),
                in.getAxis("Mouse Y"),    in.getKey(Key::W),      in.getKey(Key::A),
                in.getKey(Key::S),        in.getKey(Key::D),      in.getKey(Key::LeftShift),
                in.getKey(Key::Space)};
    }
    void setOn(Input& in) const {
        in.setAxis("Horizontal", horizontal);
        in.setAxis("Vertical", vertical);
        in.setAxis("Mouse X", mouseX);
        in.setAxis("Mouse Y", mouseY);
        in.setKey(Key::W, w);
        in.setKey(Key::A, a);
        in.setKey(Key::S, s);
        in.setKey(Key::D, d);
        in.setKey(Key::LeftShift, run);
        in.setKey(Key::Space, jump);
    }
};

// The pilot roams for `seconds`; the controls of every frame as the frame saw them.
std::vector<Controls> roam(Playing& p, const PilotSkill& skill, double seconds, double* walked = nullptr) {
    PlayerPilot pilot(p.engine(), skill);
    std::vector<Controls> frames;
    const float dt = p.w.h().dt();
    for (int f = 0; f < int(seconds / dt); ++f) {
        pilot.think(dt);
        p.step();
        frames.push_back(Controls::of(p.engine().input()));
    }
    if (walked) *walked = pilot.distanceWalked();
    return frames;
}

float angleBetween(Vec3 a, Vec3 b) {
    return std::acos(std::clamp(Vec3::dot(a.normalized(), b.normalized()), -1.0f, 1.0f)) * mathf::Rad2Deg;
}

TEST(PilotSkills, TheShippedTableGoesFromSlowToQuickLevelByLevel) {
    const std::optional<PilotSkills> table = shippedSkills();
    ASSERT_TRUE(table);
    const PilotSkills& t = *table;
    EXPECT_FLOAT_EQ(t.level(1).reactionSeconds, 0.35f);
    EXPECT_FLOAT_EQ(t.level(1).turnSpeed, 80.0f);
    EXPECT_FLOAT_EQ(t.level(5).reactionSeconds, 0.1f);
    EXPECT_FLOAT_EQ(t.level(5).turnSpeed, 350.0f);
    for (int l = PilotSkills::kLowest; l < PilotSkills::kHighest; ++l) {
        const PilotSkill &lower = t.level(l), &higher = t.level(l + 1);
        EXPECT_EQ(lower.level, l);
        EXPECT_LT(higher.reactionSeconds, lower.reactionSeconds) << "level " << l + 1;
        EXPECT_GT(higher.turnSpeed, lower.turnSpeed) << "level " << l + 1;
        EXPECT_LT(higher.aimError, lower.aimError) << "level " << l + 1;
    }
}

TEST(PilotSkills, ATableThatIsNotCompleteAndSaneIsRefusedSayingWhere) {
    auto entry = [](int level, const std::string& extra = "") {
        return R"({"level": )" + std::to_string(level) +
               R"(, "reactionSeconds": 0.2, "turnSpeed": 190, "aimError": 3, "wanderSeconds": 0.7)" + extra +
               "}";
    };
    auto table = [&](const std::string& last) {
        std::string s = R"({"levels": [)";
        for (int l = 1; l <= 4; ++l)
            s += entry(l) + ",";
        return s + last + "]}";
    };
    struct Case {
        std::string text, message;
    } const cases[] = {
        {"[]", "must be a JSON object with an array 'levels'"},
        {R"({"levels": [)" + entry(1) + "]}", "level 2 is missing"},
        {table(entry(4)), "level 4: given twice"},
        {table(entry(6)), "a 'level' from 1 to 5"},
        {table(R"({"level": 5, "reactionSeconds": 0.2, "aimError": 3, "wanderSeconds": 0.7})"),
         "level 5: 'turnSpeed' is missing"},
        {table(
             R"({"level": 5, "reactionSeconds": 0.2, "turnSpeed": 0, "aimError": 3, "wanderSeconds": 0.7})"),
         "level 5: 'turnSpeed' must be a number above 0 to 2000, got 0"},
        {table(
             R"({"level": 5, "reactionSeconds": -1, "turnSpeed": 90, "aimError": 3, "wanderSeconds": 0.7})"),
         "level 5: 'reactionSeconds' must be a number from 0 to 2, got -1"},
        {table(
             R"({"level": 5, "reactionSeconds": "fast", "turnSpeed": 90, "aimError": 3, "wanderSeconds": 1})"),
         "'reactionSeconds' must be a number from 0 to 2, got \"fast\""},
        {table(entry(5, R"(, "aimErorr": 2)")), "level 5: unknown key 'aimErorr'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(PilotSkills::parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(PilotSkills::parse(table(entry(5)), error)) << error;
}

TEST(PlayerPilot, TurnsToAWaypointAfterItsReactionTimeNoFasterThanItsSkillAndWalksThere) {
    const std::optional<PilotSkills> skills = shippedSkills();
    ASSERT_TRUE(skills);
    for (int level : {1, 3, 5}) {
        const PilotSkill& skill = skills->level(level);
        SCOPED_TRACE("skill " + std::to_string(level));
        Playing p;
        ASSERT_TRUE(p.start());
        const float dt = p.w.h().dt();
        const Vec3 start = p.body().transform().position();
        // Behind and well to the right (some 110 degrees), in the open beside the spawn.
        const Vec3 dest = start - p.body().transform().forward() * 2.0f + p.body().transform().right() * 6.0f;
        PlayerPilot pilot(p.engine(), skill);
        pilot.travelTo(dest);

        int still = 0;     // frames before the view first moved
        float fastest = 0; // the largest turn in one frame, degrees
        for (int f = 0; f < int(5.0f / dt) && (f == 0 || !pilot.route().empty()); ++f) {
            const Vec3 seen = p.view().forward();
            const Vec3 at = p.body().transform().position();
            const float offBefore = mathf::deltaAngle(PilotAim::yawOf(seen), PilotAim::yawOf(dest - at));
            pilot.think(dt);
            p.step();
            const Vec3 now = p.view().forward();
            const float turned = angleBetween(seen, now);
            if (fastest == 0 && turned < 1e-3f) {
                ++still;
                EXPECT_LT(Vec3::distance(p.body().transform().position(), start), 0.01f)
                    << "it does nothing before it notices";
            }
            fastest = std::max(fastest, turned);
            // Every turn while it is far from the waypoint is the short way toward it.
            const Vec3 then = p.body().transform().position();
            const float offAfter = mathf::deltaAngle(PilotAim::yawOf(now), PilotAim::yawOf(dest - then));
            if (turned > 0.5f && std::hypot(dest.x - then.x, dest.z - then.z) > 2.0f) {
                EXPECT_LT(std::fabs(offAfter), std::fabs(offBefore)) << "frame " << f;
            }
        }
        // The delay is the reaction time, rounded up to whole frames.
        EXPECT_EQ(still, int(std::ceil(skill.reactionSeconds / dt - 1e-3f)));
        EXPECT_LE(fastest, skill.turnSpeed * dt * 1.001f + 1e-3f);
        EXPECT_GT(fastest, skill.turnSpeed * dt * 0.95f) << "it turns at its full speed";
        EXPECT_TRUE(pilot.route().empty()) << "it reached the end of its route";
        const Vec3 end = p.body().transform().position();
        EXPECT_LT(std::hypot(end.x - dest.x, end.z - dest.z), PlayerPilot::kReach + 0.5f);
        EXPECT_GT(pilot.distanceWalked(), 5.0);
    }
}

TEST(PlayerPilot, TheSameSeedPlaysTheSameAndAnotherSeedPlaysOtherwise) {
    const std::optional<PilotSkills> skills = shippedSkills();
    ASSERT_TRUE(skills);
    const PilotSkill& skill = skills->level(3);
    std::vector<Controls> runs[3];
    const uint64_t seeds[3] = {5, 5, 6};
    for (int i = 0; i < 3; ++i) {
        Playing p(seeds[i]);
        ASSERT_TRUE(p.start());
        runs[i] = roam(p, skill, 8.0);
    }
    EXPECT_TRUE(runs[0] == runs[1]);
    EXPECT_FALSE(runs[0] == runs[2]);
    // Roaming works every control it has.
    auto any = [&](auto held) { return std::any_of(runs[0].begin(), runs[0].end(), held); };
    EXPECT_TRUE(any([](const Controls& c) { return c.w && c.vertical == 1.0f; }));
    EXPECT_TRUE(any(
        [](const Controls& c) { return (c.a && c.horizontal == -1.0f) || (c.d && c.horizontal == 1.0f); }));
    EXPECT_TRUE(any([](const Controls& c) { return c.run; }));
    EXPECT_TRUE(any([](const Controls& c) { return c.jump; }));
    EXPECT_TRUE(any([](const Controls& c) { return c.mouseX != 0.0f; }));
    EXPECT_TRUE(any([](const Controls& c) { return c.mouseY != 0.0f; }));
    EXPECT_FALSE(any([](const Controls& c) { return c.s; })) << "it never walks backwards";
}

TEST(PlayerPilot, ItOnlyWorksTheInputSoItsKeysAndMouseReplayedMoveATwinTheSame) {
    const std::optional<PilotSkills> skills = shippedSkills();
    ASSERT_TRUE(skills);
    const PilotSkill& skill = skills->level(4);
    Playing played(3), twin(3);
    ASSERT_TRUE(played.start());
    ASSERT_TRUE(twin.start());
    ASSERT_EQ(played.body().transform().position(), twin.body().transform().position());

    PlayerPilot pilot(played.engine(), skill);
    const float dt = played.w.h().dt();
    float turned = 0;
    for (int f = 0; f < int(10.0f / dt); ++f) {
        pilot.think(dt);
        const Vec3 forward = played.view().forward();
        played.step();
        // What the played frame held, the twin's frame holds too.
        Controls::of(played.engine().input()).setOn(twin.engine().input());
        twin.step();
        turned += angleBetween(forward, played.view().forward());
        ASSERT_EQ(played.body().transform().position(), twin.body().transform().position()) << "frame " << f;
        ASSERT_EQ(played.view().forward(), twin.view().forward()) << "frame " << f;
    }
    EXPECT_GT(pilot.distanceWalked(), 15.0) << "it went places";
    EXPECT_GT(turned, 180.0f) << "and turned on the way";
}

TEST(PlayerPilot, LetsGoOfEveryControlWhileTheInMatchMenuIsOpenAndPlaysOnOnceItCloses) {
    const std::optional<PilotSkills> skills = shippedSkills();
    ASSERT_TRUE(skills);
    Playing p;
    ASSERT_TRUE(p.start());
    PlayerPilot pilot(p.engine(), skills->level(3));
    const float dt = p.w.h().dt();
    auto play = [&](double seconds) {
        for (int f = 0; f < int(seconds / dt); ++f) {
            pilot.think(dt);
            p.step();
        }
    };
    play(2.0);
    p.w.pilot(0).toggleMenu();
    play(1.0); // the menu is up; the body comes to rest
    ASSERT_TRUE(p.w.pilot(0).menuOpen());
    EXPECT_TRUE(Controls::of(p.engine().input()) == Controls{});
    const double walked = pilot.distanceWalked();
    const Vec3 rest = p.body().transform().position();
    play(1.0);
    EXPECT_EQ(p.body().transform().position(), rest);
    EXPECT_DOUBLE_EQ(pilot.distanceWalked(), walked);

    p.w.pilot(0).toggleMenu();
    play(3.0);
    EXPECT_FALSE(p.w.pilot(0).menuOpen());
    EXPECT_GT(pilot.distanceWalked(), walked + 2.0);
}

// Two players in the open on Warehouse, ten metres apart on a line along x, both out of their
// spawn protection: client 0's pilot (in the team its HUD button joins) at the west end, facing
// `yawOff` degrees left of the other, client 1 standing still.
struct Standoff {
    BotWorld b;
    GameObject* me = nullptr;
    GameObject* other = nullptr;

    Standoff(const std::string& mode, const std::string& myTeam, const std::string& theirTeam, float yawOff)
        : b(2, quietRoom(mode)) {
        const std::optional<lobby::TeamTitles> title = lobby::teamFromName(myTeam);
        if (!title || !b.w.pressJoin(0, *title) || !b.h().stepUntil([&] { return b.w.body(0) != nullptr; }, 50))
            return;
        b.w.body(0)->getComponent<PlayerNetworkController>()->SpawnProtectionTimer = 0.0f;
        b.place(0, {-8, 0, -15});
        other = b.body(1, {2, 0, -15}, theirTeam);
        me = b.w.body(0);
        me->transform().setRotation(Quat::euler(0, 90 - yawOff, 0));
        b.h().step();
    }
    const Transform& view() { return me->getComponentInChildren<Camera>()->transform(); }
};

TEST(PlayerPilot, NoticesAnEnemyAfterItsReactionTimeTurnsToItAndPullsTheTriggerOnlyWithItsAimOnIt) {
    const std::optional<PilotSkills> skills = shippedSkills();
    ASSERT_TRUE(skills);
    const PilotSkill& skill = skills->level(3);
    Standoff s(lobby::GameModes::TDM, lobby::TeamNames::Team1, lobby::TeamNames::Team2, 30.0f);
    ASSERT_TRUE(s.me && s.other);
    PlayerPilot pilot(s.b.e(0), skill);
    const float dt = s.b.h().dt();
    int still = 0, fired = 0;
    float fastest = 0;
    bool wasDown = false;
    for (int f = 0; f < int(8.0f / dt) && s.b.w.body(1); ++f) {
        const Vec3 seen = s.view().forward();
        const Vec3 chest = s.b.w.copyOf(0, 1)->transform().position() + Vec3{0, PilotSight::kChestHeight, 0};
        const float distance = Vec3::distance(s.view().position(), chest);
        pilot.think(dt);
        s.b.h().step();
        const float turned = angleBetween(seen, s.view().forward());
        const bool down = s.b.e(0).input().getMouseButton(0);
        if (fastest == 0 && turned < 1e-3f) {
            ++still;
            EXPECT_FALSE(down) << "no shot before it noticed, frame " << f;
        }
        fastest = std::max(fastest, turned);
        if (down && !wasDown) {
            ++fired;
            // The trigger goes down with the view on the body: its width at that distance and
            // half the skill's error.
            const float width = std::atan2(PlayerPilot::kBodyHalfWidth, distance) * mathf::Rad2Deg;
            EXPECT_LE(pilot.aim().offAim(), width + skill.aimError * PlayerPilot::kTriggerSlack + 0.01f)
                << "frame " << f << ", " << distance << " m away";
        }
        wasDown = down;
        if (f == 0) {
            EXPECT_EQ(pilot.enemy(), s.b.w.copyOf(0, 1)) << "seen from the first look";
        }
    }
    EXPECT_EQ(still, int(std::ceil(skill.reactionSeconds / dt - 1e-3f)));
    EXPECT_LE(fastest, skill.turnSpeed * dt * 1.001f + 1e-3f);
    EXPECT_GE(fired, 1);
    // The other player went down to this pilot's shots: its kill, in the feed.
    EXPECT_EQ(s.b.w.body(1), nullptr) << "the enemy is down";
    EXPECT_EQ(s.b.w.roomInt(0, "Team1Score"), 1);
    bool line = false;
    for (const WhoKillWho& l : s.b.w.feed(0)->whoKillWho)
        line = line || (l.killer == "P1" && l.middleText == "killed" && l.killed == "P2");
    EXPECT_TRUE(line);
}

TEST(PlayerPilot, FightsOnlyThePlayersItsShotsCanHurtOnTheOtherSideOrAnyoneInAFreeForAll) {
    const std::optional<PilotSkills> skills = shippedSkills();
    ASSERT_TRUE(skills);
    using namespace lobby;
    struct Case {
        std::string mode, mine, theirs;
        bool enemy;
    } const cases[] = {
        {GameModes::TDM, TeamNames::Team1, TeamNames::Team2, true},
        {GameModes::TDM, TeamNames::Team1, TeamNames::Team1, false},
        {GameModes::DM, TeamNames::Team1, TeamNames::Team1, true},
        {GameModes::Zombies, TeamNames::Team1, TeamNames::Zombie, true},
        // Players never hurt players in "Wave Survival".
        {GameModes::WaveSurvival, TeamNames::Team1, TeamNames::Team2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + ": " + c.mine + " against " + c.theirs);
        Standoff s(c.mode, c.mine, c.theirs, 0.0f);
        ASSERT_TRUE(s.me && s.other);
        PlayerPilot pilot(s.b.e(0), skills->level(5));
        bool targeted = false, fired = false;
        for (int f = 0; f < 50; ++f) {
            pilot.think(s.b.h().dt());
            s.b.h().step();
            targeted = targeted || pilot.enemy() != nullptr;
            fired = fired || s.b.e(0).input().getMouseButton(0);
        }
        EXPECT_EQ(targeted, c.enemy);
        EXPECT_EQ(fired, c.enemy);
    }
}

// One player alone in a "DM" room that allows every weapon the keys reach, with the weapon in
// hand set up as the case needs.
struct Armed : Playing {
    bool start() { return Playing::start(lobby::weaponRange(1, 24)); }
    WeaponManager* holder() { return body().getComponentInChildren<WeaponManager>(); }
    WeaponScript* held() { return holder()->allWeapons[size_t(holder()->index)].get(); }
};

TEST(PlayerPilot, ReloadsAnEmptyOrAPartUsedMagazineAndChangesAWeaponWithNothingLeftToLoad) {
    const std::optional<PilotSkills> skills = shippedSkills();
    ASSERT_TRUE(skills);
    struct Case {
        int magazine, reserve;
        bool reload; // else a change of weapon
    } const cases[] = {{10, 120, true}, {0, 120, true}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.magazine) + " in the magazine, " + std::to_string(c.reserve) + " in reserve");
        Armed a;
        ASSERT_TRUE(a.start());
        WeaponScript* carbine = a.held();
        ASSERT_EQ(carbine->GunType, gunType::MACHINE_GUN);
        carbine->machineGun.bulletsLeft = c.magazine;
        carbine->machineGun.clips = c.reserve;
        PlayerPilot pilot(a.engine(), skills->level(3));
        int pressedR = 0;
        Key changedWith = Key::None;
        for (int f = 0; f < int(4.0f / a.w.h().dt()); ++f) {
            pilot.think(a.w.h().dt());
            a.step();
            const Input& in = a.engine().input();
            pressedR += in.getKeyDown(Key::R);
            for (int d = 0; d <= 9; ++d)
                if (in.getKeyDown(static_cast<Key>(int(Key::Alpha0) + d))) changedWith = static_cast<Key>(int(Key::Alpha0) + d);
        }
        if (c.reload) {
            EXPECT_EQ(pressedR, 1);
            EXPECT_EQ(a.held(), carbine) << "kept the weapon";
            EXPECT_EQ(carbine->machineGun.bulletsLeft, 30);
            EXPECT_EQ(carbine->machineGun.clips, c.reserve - (30 - c.magazine));
        } else {
            EXPECT_EQ(pressedR, 0) << "nothing to load";
            ASSERT_NE(changedWith, Key::None);
            EXPECT_NE(a.held(), carbine);
            EXPECT_EQ(WeaponManager::keyOf(a.holder()->index), changedWith) << "the weapon of the key pressed";
            EXPECT_NE(a.held()->GunType, gunType::KNIFE) << "a gun while there are guns";
        }
    }
}

TEST(PilotWeapon, HoldsTheTriggerOfAnAutomaticWeaponAndPressesAShotByShotOneAtAPersonsPace) {
    struct Case {
        Key select;  // the number key of the weapon (Alpha1: the Carbine it starts with)
        bool held;   // the button stays down
        float pace;  // else seconds between presses: the weapon's own rate, or a person's fastest
    } const cases[] = {{Key::Alpha1, true, 0}, {Key::Alpha2, false, 0.2f}, {Key::Alpha5, false, 0.5f}};
    for (const Case& c : cases) {
        Armed a;
        ASSERT_TRUE(a.start());
        if (c.select != Key::Alpha1) {
            a.engine().input().tapKey(c.select);
            a.w.h().stepSeconds(0.8);
        }
        SCOPED_TRACE(a.held()->weaponName);
        PilotWeapon weapon(a.engine());
        weapon.takeBody(a.body());
        const float dt = a.w.h().dt();
        int down = 0, presses = 0, sinceLast = 1000, closest = 1000;
        bool was = false;
        for (int f = 0; f < 100; ++f) {
            const PilotWeapon::Keys k = weapon.decide(dt, true, true, a.engine().random());
            down += k.fire;
            if (k.fire && !was) {
                ++presses;
                closest = std::min(closest, sinceLast);
                sinceLast = 0;
            }
            ++sinceLast;
            was = k.fire;
        }
        if (c.held) {
            EXPECT_EQ(down, 100);
        } else {
            EXPECT_EQ(down, presses) << "each press lasts one frame";
            EXPECT_GE(presses, int(100 * dt / (c.pace + dt)));
            EXPECT_GE(closest * dt + 1e-4f, c.pace);
            EXPECT_LE(closest * dt, c.pace + dt + 1e-4f) << "and no slower";
        }
    }
}

} // namespace
} // namespace brix::test
