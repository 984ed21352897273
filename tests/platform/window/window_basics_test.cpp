// The window's fixed-step clock and its reading of rich-text tags.
#include "platform/window/FramePacer.h"
#include "platform/window/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brix::test {
namespace {

using window::FramePacer;

TEST(FramePacer, StepsFollowTheWallClockAndALongStallIsDropped) {
    // Steps of 0.02 s, at most five handed out per call. The times are passed in, so the test
    // never waits for a real clock.
    FramePacer p(0.02, 5);
    p.start(10.0);
    EXPECT_EQ(p.due(10.0), 1) << "the first step is due at once";
    EXPECT_EQ(p.due(10.015), 0);
    EXPECT_NEAR(p.untilNext(10.015), 0.005, 1e-9);
    // The first step moved the next one to 10.02. At 10.045 those of 10.02 and 10.04 are due, and
    // the next is at 10.06.
    EXPECT_EQ(p.due(10.045), 2) << "two steps were due by then";
    EXPECT_EQ(p.due(13.0), 5) << "after a stall at most five steps run";
    EXPECT_EQ(p.due(13.0), 0) << "and the rest of the lost time is gone";
    // The schedule restarts from the moment of the stall's end, so the next step is a full 0.02
    // away.
    EXPECT_NEAR(p.untilNext(13.0), 0.02, 1e-9);
}

TEST(RichText, TagsSetColourAndSizeAndTakeNoText) {
    struct Run {
        std::string text;
        Color color;
        float size;
    };
    auto runs = [](std::string_view t) {
        std::vector<Run> out;
        window::forEachRun(t, Color::white(), 14, [&](const window::TextRun& r) {
            // Each run's text is copied into a string, so the results do not depend on how long
            // the view handed to the callback lasts.
            out.push_back({std::string(r.text), r.color, r.size});
        });
        return out;
    };
    const auto a = runs("<color=#FF000080>Ann</color> killed <b>Bob</b> <size=20>!</size>");
    // The fifth run is the space between "</b>" and "<size=20>", which is a[3].
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0].text, "Ann");
    EXPECT_NEAR(a[0].color.r, 1.0f, 1e-6f);
    // The last two hex digits are the opacity: 80 is 128 of 255.
    EXPECT_NEAR(a[0].color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(a[1].text, " killed ");
    EXPECT_EQ(a[1].color, Color::white());
    EXPECT_EQ(a[2].text, "Bob");
    EXPECT_EQ(a[4].text, "!");
    EXPECT_EQ(a[4].size, 20);

    // What opens no known tag is text like any other.
    for (const char* plain : {"a < b", "<colour=red>x", "<color=#12>x", "<size=-3>x", "<", "<3 hearts>"}) {
        const auto r = runs(plain);
        ASSERT_EQ(r.size(), 1u) << plain;
        // The whole input must come back as one run, with the would-be tag still in it.
        EXPECT_EQ(r[0].text, plain);
    }
    const auto named = runs("<color=red>R</color>");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].color, Color(1, 0, 0));
}

} // namespace
} // namespace brix::test
