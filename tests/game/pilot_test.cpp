// The match runner's player pilot on a real body in a "DM" room on Warehouse: it notices a
// waypoint after its skill's reaction time and turns to it no faster than its skill allows, it
// plays the same with the same seed, and everything it does goes through the input: replaying
// its keys and mouse on a twin client moves the twin's body exactly the same. Also the skill
// table it plays by.
#include "game/PilotSkills.h"
#include "game/PlayerPilot.h"
#include "platform/render/Camera.h"
#include "support/MatchWorld.h"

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
    bool start() {
        RoomSpec spec;
        spec.mode = lobby::GameModes::DM;
        if (!w.connectAll() || !w.create(0, spec) || !w.pressJoin(0, lobby::TeamTitles::Team1)) return false;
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

} // namespace
} // namespace brix::test
