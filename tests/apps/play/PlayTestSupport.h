// What the window's tests share: a virtual display of their own (the test is skipped, saying
// why, where none can be started), a fresh profile folder, the person's pushed SDL events, and
// the comparison of a picture with a stored one.
//
// Stored pictures live in tests/apps/play/pictures. A pixel differs when one of its channels is
// more than 10 of 255 away; a picture matches when at most one pixel in a thousand differs
// (anti-aliased edges of text may land a step apart on another build of the software
// renderer). On a mismatch the test writes what it drew and a difference image (differing
// pixels red over a dimmed copy of the stored picture) next to the test program and names them.
// BRIX_UPDATE_PICTURES=1 stores what is drawn instead, for a change that means to draw otherwise.
#pragma once

#include "PlaySession.h"
#include "SdlEvents.h"

#include "platform/window/Png.h"
#include "platform/window/VirtualDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace brix::test {

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = std::make_unique<window::VirtualDisplay>(1920, 1080);
        if (!display_->ok()) GTEST_SKIP() << "no virtual display: " << display_->problem();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Of this process too: test programs of other builds may run the same test at once.
        profile_ =
            std::filesystem::temp_directory_path() / ("brixmoor-play-" + std::to_string(::getpid()) + "-" +
                                                      info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(profile_);
        std::filesystem::create_directories(profile_);
    }
    void TearDown() override {
        session.reset();
        std::error_code ec;
        if (!profile_.empty()) std::filesystem::remove_all(profile_, ec);
        display_.reset();
    }

    const std::filesystem::path& profile() const { return profile_; }

    // A session of the play program with these flags (and this test's profile).
    void open(std::vector<std::string> flags) {
        flags.insert(flags.end(), {"--profile-dir", profile_.string(), "--frames", "1"});
        std::string error;
        std::optional<app::PlayOptions> o = app::parsePlayOptions(flags, error);
        ASSERT_TRUE(o) << error;
        session = app::PlaySession::open(*o, nullptr, error);
        ASSERT_TRUE(session) << error;
    }
    // Frames until `done` holds; false when it did not within `frames`.
    bool runUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            session->frame();
        }
        return done();
    }
    // Paced frames, as the person's loop runs them, until `done` holds; false when it did not
    // within `seconds` of the wall clock (a real server answers on the clock). `alongside` runs
    // after every frame (another program of the test, its own steps).
    bool playUntil(const std::function<bool()>& done, double seconds,
                   const std::function<void()>& alongside = {}) {
        const double until = window::Window::seconds() + seconds;
        while (window::Window::seconds() < until) {
            if (done()) return true;
            session->paceFrame();
            if (alongside) alongside();
        }
        return done();
    }

    // The person's events.
    void push(SDL_Event e) { sdl::push(e); }
    void moveTo(Vec2 p) { push(sdl::motion(p)); }
    void mouse(Vec2 p, bool down, uint8_t button = SDL_BUTTON_LEFT) { push(sdl::button(p, down, button)); }
    void click(Vec2 p) {
        moveTo(p);
        mouse(p, true);
        mouse(p, false);
    }
    void key(SDL_Scancode s, bool down) { push(sdl::key(s, down)); }
    void type(const char* utf8) { push(sdl::text(utf8)); }

    // Fails the test (with the pictures written out) unless `got` matches the stored picture.
    void expectLooksLike(const window::Picture& got, const std::string& name);

    std::unique_ptr<app::PlaySession> session;

private:
    std::unique_ptr<window::VirtualDisplay> display_;
    std::filesystem::path profile_;
};

inline void PlayTest::expectLooksLike(const window::Picture& got, const std::string& name) {
    const std::filesystem::path stored = std::filesystem::path(BRIX_PLAY_PICTURES) / (name + ".png");
    std::string error;
    if (const char* u = std::getenv("BRIX_UPDATE_PICTURES"); u && std::string(u) == "1") {
        ASSERT_TRUE(window::writePng(stored, got, error)) << error;
        std::cout << "stored " << stored << "\n";
        return;
    }
    window::Picture want;
    ASSERT_TRUE(window::readPng(stored, want, error))
        << error << " (BRIX_UPDATE_PICTURES=1 stores what is drawn now)";
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    window::Picture diff = want;
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i + 2 < got.rgb.size(); i += 3) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(got.rgb[i + c]) - int(want.rgb[i + c])));
        worst = std::max(worst, d);
        const bool off = d > 10;
        differing += off;
        diff.rgb[i] = off ? 255 : uint8_t(want.rgb[i] / 3);
        diff.rgb[i + 1] = off ? 0 : uint8_t(want.rgb[i + 1] / 3);
        diff.rgb[i + 2] = off ? 0 : uint8_t(want.rgb[i + 2] / 3);
    }
    const size_t pixels = static_cast<size_t>(got.width) * static_cast<size_t>(got.height);
    if (differing * 1000 <= pixels) return;
    const char* bin = std::getenv("BRIX_TEST_BIN_DIR");
    const std::filesystem::path out =
        bin ? std::filesystem::path(bin) : std::filesystem::temp_directory_path();
    const std::filesystem::path gotFile = out / (name + ".got.png"), diffFile = out / (name + ".diff.png");
    window::writePng(gotFile, got, error);
    window::writePng(diffFile, diff, error);
    ADD_FAILURE() << name << ": " << differing << " of " << pixels << " pixels differ from " << stored
                  << " by more than 10 (the most by " << worst << "); drawn: " << gotFile
                  << ", difference: " << diffFile;
}

} // namespace brix::test
