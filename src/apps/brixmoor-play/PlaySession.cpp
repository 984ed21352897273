/*
 * Ties the match runner, the window and the drawing of client 1 into one session, and runs that
 * session as a command. Device events are pumped into client 1, simulation steps advance every
 * client, and the resulting state is gathered and then submitted to GL. There are two ways through
 * a frame: frame() runs exactly one step, while paceFrame() runs as many as the wall clock asks
 * for. Both share step() and render(), and steps_ counts across both.
 */
#include "PlaySession.h"

#include "PlayLook.h"

#include "platform/core/Engine.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Screen.h"
#include "platform/window/Png.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace brix::app {

// The order of creation matters: GL drawing needs the window's context, the layout is built on the
// painter, and person() is only usable once the runner exists. On an early return the unique_ptr
// destroys whatever was made so far.
std::unique_ptr<PlaySession> PlaySession::open(const PlayOptions& o, std::ostream* progress,
                                               std::string& error) {
    std::unique_ptr<PlaySession> s(new PlaySession());
    s->options_ = o;
    window::WindowOptions wo;
    wo.title = "Brixmoor";
    wo.width = o.width;
    wo.height = o.height;
    wo.fullScreen = o.fullScreen;
    // Unattended runs go as fast as they can.
    wo.vsync = !o.frames;
    s->window_ = window::Window::open(wo, error);
    if (!s->window_) return nullptr;
    s->gl_ = std::make_unique<window::GlScene>();
    if (!s->gl_->ok()) {
        error = "cannot draw with this OpenGL: " + s->gl_->problem();
        return nullptr;
    }
    s->painter_ = std::make_unique<window::GuiPainter>(o.font);
    s->layout_ = std::make_unique<window::UiLayout>(*s->painter_);
    s->draw_ = std::make_unique<window::SceneDraw>(playLook());
    s->runner_ = std::make_unique<SimRunner>(o.sim, progress);
    Engine& e = s->person();
    e.setDrawn(true); // the window shows client 1: its shells and impact effects are made
    s->input_ = std::make_unique<window::DeviceInput>(e, *s->window_);
    Screen& screen = Screen::of(e);
    // The game's Screen is told the window's modes, full screen state and size here, before the
    // first gather() makes the window follow that Screen.
    screen.setResolutions(s->window_->modes());
    screen.setFullScreen(o.fullScreen);
    s->window_->resized(screen);
    return s;
}

PlaySession::~PlaySession() = default;

bool PlaySession::over() const {
    return input_->quitAsked() || runner_->group().client(0).engine().quitRequested();
}

// Runs one simulation step between the two input calls. Once advance() has returned false it is
// not called again, and the group is stepped directly, beginning with this same step, so no step
// is lost at the changeover.
void PlaySession::step() {
    ++steps_;
    input_->beforeStep();
    if (runnerDone_ || !runner_->advance()) {
        // The runner's steps are over (or one failed): the match goes on.
        runnerDone_ = true;
        runner_->group().step();
    }
    input_->afterStep();
}

// The window follows the game's Screen before its size is read, so the layout and the painter work
// with the size as it stands after that.
void PlaySession::gather() {
    Engine& e = person();
    window_->follow(Screen::of(e));
    window_->followCursor(e.input());
    const Vec2 size{static_cast<float>(window_->width()), static_cast<float>(window_->height())};
    draw_->build(e, sceneFrame_);
    layout_->build(e, size, input_->pointer());
    painter_->begin(size);
    painter_->paintGui(Gui::of(e));
    painter_->paintUi(*layout_);
    painter_->close();
}

void PlaySession::submit() {
    gl_->draw(sceneFrame_, window_->width(), window_->height());
    painter_->submit();
}

void PlaySession::render() {
    gather();
    submit();
}

void PlaySession::frame() {
    // Events are matched against the layout of the last gather(), which is the one the person was
    // looking at.
    input_->pump(*layout_);
    step();
    render();
    window_->swap();
}

void PlaySession::paceFrame() {
    const double started = window::Window::seconds();
    // The pacer starts with the first paced frame, so the time spent opening the session does not
    // count as steps to catch up on.
    if (!pacer_) {
        pacer_.emplace(options_.sim.dt);
        pacer_->start(started);
    }
    input_->pump(*layout_);
    // over() is asked again before each step, so a quit in the middle of a catch-up drops the
    // steps that remain.
    for (int n = pacer_->due(started); n > 0 && !over(); --n)
        step();
    render();
    window_->swap();
    // Without a display that waits for its refresh, frames are capped at this rate.
    constexpr double kMinFrame = 1.0 / 240.0;
    // With 1 ms spent, about 3.2 ms remain of the 4.2 ms minimum; the rest is cut shorter if the
    // next step is due sooner.
    const double spent = window::Window::seconds() - started;
    if (spent < kMinFrame)
        std::this_thread::sleep_for(std::chrono::duration<double>(
            std::min(kMinFrame - spent, pacer_->untilNext(window::Window::seconds()))));
}

// The limit is held against steps_, which counts from the start of the session and not from this
// call, and it is looked at between frames.
void PlaySession::play(std::optional<int64_t> steps) {
    while (!over() && (!steps || steps_ < *steps))
        paceFrame();
}

// Draws again because the back buffer's contents are undefined after a swap.
window::Picture PlaySession::capture() {
    render();
    return window_->read();
}

int PlaySession::finish(std::ostream& err) {
    const int status = runner_->finish();
    for (const auto& e : runner_->report().json()["errors"])
        err << "brixmoor-play: error: " << e.get<std::string>() << "\n";
    // Status 2 is folded into 1, since runPlay keeps 2 for a bad flag or value.
    return status == 2 ? 1 : status;
}

int runPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<PlayOptions> o = parsePlayOptions(args, error);
    if (o && o->help) {
        out << playUsage();
        return 0;
    }
    if (!o) {
        err << "brixmoor-play: " << error << "\n(brixmoor-play --help lists the flags)\n";
        return 2;
    }
    std::unique_ptr<PlaySession> s = PlaySession::open(*o, &out, error);
    if (!s) {
        err << "brixmoor-play: " << error << "\n";
        return 1;
    }
    // A font problem is only reported; the session still runs.
    if (!s->fontProblem().empty()) err << "brixmoor-play: " << s->fontProblem() << "\n";
    if (o->frames && !o->sim.server) {
        // Here each frame is exactly one step, so the frame count is also the step count.
        for (int64_t i = 0; i < *o->frames && !s->over(); ++i)
            s->frame();
    } else {
        // A room server answers on its own clock: there even a counted run keeps to the clock.
        s->play(o->frames);
    }
    int status = 0;
    if (o->screenshot) {
        std::string why;
        // The picture is taken before finish() ends the run, while the clients' state is still
        // there to draw.
        if (!window::writePng(*o->screenshot, s->capture(), why)) {
            err << "brixmoor-play: " << why << "\n";
            status = 1;
        }
    }
    const int run = s->finish(err);
    // The larger status wins, so a screenshot that could not be written still gives 1 after a
    // clean run.
    return std::max(status, run);
}

} // namespace brix::app
