// One person's session at a window: the client programs of the match (the person's is client 1,
// the pilots' the others) run by the match runner's steps on the in-process room service or on
// a room server, and the window that shows client 1's scene and takes the person's devices. The
// runner drives the pilots through their menus and HUDs; with the autopilot it drives the
// person's client too, otherwise it waits for what the person does. Each frame: the person's
// events go into client 1's input layer and widgets, the simulation steps with its fixed frame
// time, and client 1's scene, immediate-mode GUI and widgets are drawn. A frame never waits on
// the network: what has not arrived by a step is taken at a later one.
#pragma once

#include "PlayOptions.h"
#include "SimRunner.h"

#include "platform/window/DeviceInput.h"
#include "platform/window/FramePacer.h"
#include "platform/window/GlScene.h"
#include "platform/window/GuiPainter.h"
#include "platform/window/SceneDraw.h"
#include "platform/window/UiLayout.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace brix::app {

class PlaySession {
public:
    // Starts the clients and opens the window; nothing (with the reason) when no window or GL
    // context can be had. Runner lines go to `progress`.
    static std::unique_ptr<PlaySession> open(const PlayOptions& options, std::ostream* progress,
                                             std::string& error);
    ~PlaySession();

    // One frame as fast as it goes: the waiting events, one simulation step, one frame shown.
    void frame();
    // One frame of the person's loop: the waiting events, the simulation steps due by the wall
    // clock (none, one, or a few after a stall), one frame shown, then a rest when frames come
    // faster than the display needs them.
    void paceFrame();
    // The person's loop of paced frames until the window is closed or the game quits (or, with
    // `steps`, that many simulation steps have run).
    void play(std::optional<int64_t> steps = std::nullopt);
    // Simulation steps run so far.
    int64_t steps() const { return steps_; }
    // Draws the present state again and reads it back, without showing it.
    window::Picture capture();
    // Draws client 1's present state into the window's back buffer: first what is drawn is
    // gathered (the scene walk, the layout, the 2D draw lists; CPU only), then it is submitted
    // to GL. Shown by the next swap.
    void gather();
    void submit();
    // The person closed the window, or the game asked to quit.
    bool over() const;
    // Ends the run: 0, or 1 when a client logged an error or a step failed (all written to `err`).
    int finish(std::ostream& err);

    Engine& person() { return runner_->group().client(0).engine(); }
    SimRunner& runner() { return *runner_; }
    window::Window& window() { return *window_; }
    window::UiLayout& layout() { return *layout_; }
    window::DeviceInput& input() { return *input_; }
    const window::SceneFrame& scene() const { return sceneFrame_; }
    const std::string& fontProblem() const { return painter_->fontProblem(); }

private:
    PlaySession() = default;
    void step();
    void render();

    PlayOptions options_;
    std::unique_ptr<SimRunner> runner_;
    bool runnerDone_ = false;
    int64_t steps_ = 0;
    std::optional<window::FramePacer> pacer_; // from the first paced frame on
    // The GL objects go before the window that holds their context.
    std::unique_ptr<window::Window> window_;
    std::unique_ptr<window::GlScene> gl_;
    std::unique_ptr<window::GuiPainter> painter_;
    std::unique_ptr<window::UiLayout> layout_;
    std::unique_ptr<window::DeviceInput> input_;
    std::unique_ptr<window::SceneDraw> draw_;
    window::SceneFrame sceneFrame_;
};

// `brixmoor-play ARGS...` in-process: 0 when the session ran without errors, 1 when something
// failed, 2 for a bad flag or value.
int runPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace brix::app
