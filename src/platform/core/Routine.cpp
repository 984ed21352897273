/*
 * Runs coroutine bodies in steps, from one wait to the next. A co_await stores its terms in the
 * coroutine's promise, and due() reads them on later passes to decide whether step() may resume
 * the body. Entries are addressed by index because a body can start or stop routines while a loop
 * walks the list. For the same reason a finished entry only loses its handle, and compact()
 * removes it once depth_ is back at 0.
 */
#include "platform/core/Routine.h"

#include "platform/core/Component.h"
#include "platform/core/Time.h"

#include <algorithm>

namespace brix {

namespace {
// Frame-time sums drift by a few ulps; a wait of 1 s at 50 frames a second must end on frame 50.
constexpr double kTimeSlack = 1e-7;
} // namespace

// Only a predicate that already holds skips the suspension; wait(0) still suspends.
bool detail::WaitAwaiter::await_ready() const noexcept {
    return kind == WaitKind::Until && until && until();
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    Routine::promise_type& p = h.promise();
    const Time& t = p.scheduler->time();
    p.kind = kind;
    p.frame = t.frameCount;
    p.until = std::move(until);
    p.waitFor = routine;
    if (kind == WaitKind::Seconds)
        p.wake = t.time + seconds;
    else if (kind == WaitKind::Realtime)
        p.wake = t.unscaledTime + seconds;
}

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : entries_)
        if (e.h) e.h.destroy();
}

RoutineHandle RoutineScheduler::start(Routine r, Component* owner) {
    // Ownership of the coroutine frame passes to the scheduler, which destroys it in finish() or
    // in its own destructor.
    Routine::Handle h = r.release();
    if (!h) return {};
    h.promise().scheduler = this;
    uint64_t id = nextId_++;
    entries_.push_back({h, owner, id});
    ++live_;
    if (owner) ++owner->routines_;
    // The first step runs inside the call that starts the routine.
    ++depth_;
    // With depth_ above 0, a nested start or stop can't compact the list and shift the index in
    // use.
    step(entries_.size() - 1);
    --depth_;
    if (depth_ == 0 && dirty_) compact();
    return {id};
}

void RoutineScheduler::step(size_t i) {
    entries_[i].running = true;
    Routine::Handle h = entries_[i].h;
    h.resume();
    // The body may have started routines (entries_ may have grown): index again.
    Entry& e = entries_[i];
    e.running = false;
    if (e.killed || h.done()) finish(i);
}

void RoutineScheduler::finish(size_t i) {
    Entry& e = entries_[i];
    if (!e.h) return;
    e.h.destroy();
    e.h = {};
    if (e.owner) --e.owner->routines_;
    --live_;
    dirty_ = true;
}

void RoutineScheduler::kill(size_t i) {
    Entry& e = entries_[i];
    if (!e.h) return;
    // A routine that stops itself (or whose object is switched off from inside it) runs on
    // until its next wait; its frame is destroyed then.
    if (e.running)
        e.killed = true;
    else
        finish(i);
}

bool RoutineScheduler::due(const Entry& e) const {
    const Routine::promise_type& p = e.h.promise();
    // A wait begun in frame 10 is due in frame 11 at the earliest, even if its time is already up.
    if (p.frame >= time_.frameCount) return false;
    switch (p.kind) {
    case WaitKind::Seconds:
        return time_.time + kTimeSlack >= p.wake;
    case WaitKind::Realtime:
        return time_.unscaledTime + kTimeSlack >= p.wake;
    case WaitKind::NextFrame:
        return true;
    case WaitKind::Until:
        return !p.until || p.until();
    case WaitKind::Routine:
        // A handle with id 0 or of an ended routine reads as not running, so the waiter goes on.
        return !isRunning({p.waitFor});
    case WaitKind::EndOfFrame:
    case WaitKind::None:
        return false;
    }
    return false;
}

void RoutineScheduler::resumeDue() {
    ++depth_;
    // n is fixed up front: routines started during the pass have already taken their first step
    // and are left for a later pass.
    for (size_t i = 0, n = entries_.size(); i < n; ++i) {
        if (!entries_[i].h || entries_[i].running || !due(entries_[i])) continue;
        step(i);
    }
    --depth_;
    if (depth_ == 0 && dirty_) compact();
}

void RoutineScheduler::resumeEndOfFrame() {
    ++depth_;
    for (size_t i = 0, n = entries_.size(); i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.h || e.running || e.h.promise().kind != WaitKind::EndOfFrame) continue;
        // A body that awaits endOfFrame() again sets the kind anew, but the loop has moved past
        // it, so it resumes in the next call.
        e.h.promise().kind = WaitKind::None;
        step(i);
    }
    --depth_;
    if (depth_ == 0 && dirty_) compact();
}

void RoutineScheduler::stop(RoutineHandle h) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == h.id && entries_[i].h) kill(i);
    if (depth_ == 0 && dirty_) compact();
}

void RoutineScheduler::stopOwned(Component* owner) {
    if (!owner || owner->routines_ == 0) return;
    for (size_t i = 0; i < entries_.size() && owner->routines_ > 0; ++i)
        if (entries_[i].owner == owner && entries_[i].h && !entries_[i].killed) kill(i);
    if (depth_ == 0 && dirty_) compact();
}

bool RoutineScheduler::isRunning(RoutineHandle h) const {
    if (!h.id) return false;
    // A killed routine reads as not running even while its body still runs on to its next wait.
    for (const Entry& e : entries_)
        if (e.id == h.id) return e.h && !e.killed;
    return false;
}

void RoutineScheduler::compact() {
    // remove_if keeps the order, so the remaining routines are still resumed in the order they
    // were started.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.h; }),
                   entries_.end());
    dirty_ = false;
}

} // namespace brix
