// The window's clock for a fixed simulation step: how many steps of `step` seconds are due by
// a moment of the wall clock. Rendering goes on between steps as often as the display allows;
// the simulation keeps its fixed step. After a stall (a slow frame, a window being dragged) at
// most `maxCatchUp` steps are run and the rest of the lost time is dropped, so the game slows
// down for a moment instead of racing to catch up.
#pragma once

namespace brix::window {

class FramePacer {
public:
    explicit FramePacer(double step, int maxCatchUp = 5) : step_(step > 0 ? step : 0.02), max_(maxCatchUp) {}

    // The first step is due at `now`.
    void start(double now) { next_ = now; }
    // Steps due at `now` (0 when the next one is still ahead); counts them as run.
    int due(double now) {
        int n = 0;
        while (next_ <= now && n < max_) {
            next_ += step_;
            ++n;
        }
        if (next_ <= now) next_ = now + step_; // too far behind: let the lost time go
        return n;
    }
    // Seconds from `now` until the next step is due (0 when one is due already).
    double untilNext(double now) const { return next_ > now ? next_ - now : 0.0; }
    double step() const { return step_; }

private:
    double step_;
    int max_;
    double next_ = 0;
};

} // namespace brix::window
