/*
 * Forks a child that becomes Xvfb, reads the display number back through a pipe, and only then
 * records the child's pid and redirects the environment. Each failure returns before pid_ is set,
 * so ok() stays false and the destructor has nothing to stop or restore. The environment belongs
 * to the whole process, so the object must exist before other code connects to DISPLAY.
 */
#include "platform/window/VirtualDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace brix::window {

VirtualDisplay::VirtualDisplay(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        problem_ = "cannot make a pipe for Xvfb";
        return;
    }
    // Both strings are built before the fork, leaving the child only system calls to make before
    // exec. The pipe's write end stays open across exec, so its number is valid inside Xvfb.
    const std::string fd = std::to_string(fds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        problem_ = "cannot start Xvfb (fork failed)";
        return;
    }
    if (pid == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // -displayfd: Xvfb takes the first free display number and writes it to the pipe.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        _exit(127);
    }
    // While the parent held this end open, the read below could never see end of file after the
    // child died.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    for (int waited = 0; waited < 100; ++waited) { // up to 10 s
        if (poll(&p, 1, 100) > 0) {
            char buf[16];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
            if (number.find('\n') != std::string::npos) break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            close(fds[0]);
            problem_ = "Xvfb could not be started (is the xvfb package installed?)";
            return;
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        problem_ = "Xvfb did not report a display";
        return;
    }
    pid_ = pid;
    name_ = ":" + number;
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* d = std::getenv("DISPLAY")) {
        hadPrevious_ = true;
        previous_ = d;
    }
    setenv("DISPLAY", name_.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // A signal can interrupt the wait; trying again makes sure the child is reaped.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    if (hadPrevious_)
        setenv("DISPLAY", previous_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace brix::window
