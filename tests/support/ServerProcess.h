// `brixmoor-server` as its own process for a test: started on a free UDP port of 127.0.0.1 with
// its stdout read back through a pipe (where it says the port it took), killed if the test has
// not stopped it. Needs BRIX_SERVER_BIN, the path of the built program.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace brix::test {

class ServerProcess {
public:
    static double wall() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    ServerProcess() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::execl(BRIX_SERVER_BIN, "brixmoor-server", "--bind", "127.0.0.1", "--port", "0", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~ServerProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    // Reads what the process printed; waits at most `ms` for more.
    void read(int ms) {
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out_, buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
    }
    bool waitFor(const std::string& what, double seconds = 5) {
        double end = wall() + seconds;
        while (text.find(what) == std::string::npos && wall() < end)
            read(10);
        return text.find(what) != std::string::npos;
    }
    // The port it listens on, once it says so; 0 when it did not within five seconds.
    uint16_t port() {
        if (!waitFor("listening on UDP 127.0.0.1:")) return 0;
        size_t at = text.find("127.0.0.1:") + 10;
        return uint16_t(std::stoi(text.substr(at)));
    }
    void terminate() { ::kill(pid_, SIGTERM); }
    // Whether the process has ended (its status then in `status`); never blocks.
    bool exited() {
        if (exited_) return true;
        int s = 0;
        if (::waitpid(pid_, &s, WNOHANG) != pid_) return false;
        exited_ = true;
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        read(0);
        return true;
    }
    int status = -1;
    std::string text;

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

} // namespace brix::test
