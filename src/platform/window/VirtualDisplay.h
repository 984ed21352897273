// A virtual X display for runs without a screen (the tests, the benchmark): starts Xvfb on a
// display number it picks itself, points DISPLAY at it and asks for Mesa's software renderer,
// and stops the server when it goes. Nothing changes when Xvfb cannot be started; problem()
// then says why.
#pragma once

#include <string>
#include <sys/types.h>

namespace brix::window {

class VirtualDisplay {
public:
    explicit VirtualDisplay(int width = 1920, int height = 1080);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& problem() const { return problem_; }
    // ":N"
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_, problem_, previous_;
    bool hadPrevious_ = false;
};

} // namespace brix::window
