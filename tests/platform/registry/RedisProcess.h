// What tests and benchmarks of the shared lobby run beside it: a program whose output is read as it
// comes, redis-server on a free port of 127.0.0.1 (keeping nothing on disk, in a temporary folder
// removed after), and a way to ask that Redis a question and wait for the answer.
#pragma once

#include "platform/registry/RedisClient.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace brix::registry::test {

inline double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string file = dirs.substr(at, end - at) + "/" + name;
        if (::access(file.c_str(), X_OK) == 0) return file;
        at = end + 1;
    }
    return {};
}

// A free TCP port of 127.0.0.1 at the moment of asking.
inline uint16_t freeTcpPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A child process whose output is read as it comes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    ~ChildProcess() {
        signal(SIGKILL);
        wait();
        if (out_ >= 0) ::close(out_);
    }
    ChildProcess(const ChildProcess&) = delete;
    void read(int ms = 0) {
        pollfd p{out_, POLLIN, 0};
        if (out_ < 0 || ::poll(&p, 1, ms) <= 0) return;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out_, buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
    }
    bool has(const std::string& what) {
        read();
        return text.find(what) != std::string::npos;
    }
    void signal(int sig) {
        if (pid_ > 0 && !exited_) ::kill(pid_, sig);
    }
    void wait() {
        if (pid_ <= 0 || exited_) return;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        read();
    }
    std::string text;

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

// redis-server on a port of its own, keeping nothing on disk, in a folder removed at the end.
class RedisProcess {
public:
    static bool available() { return !findProgram("redis-server").empty(); }

    RedisProcess() {
        char dir[] = "/tmp/brix-redis-XXXXXX";
        if (::mkdtemp(dir)) dir_ = dir;
        for (int attempt = 0; attempt < 5 && !up(); ++attempt) {
            port_ = freeTcpPort();
            start();
        }
    }
    ~RedisProcess() {
        process_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool up() const { return process_ != nullptr; }
    uint16_t port() const { return port_; }
    RedisAddress address() const { return RedisAddress{"127.0.0.1", port_, 0}; }
    // Gone at once, as a crash would have it: what it held is lost.
    void kill() { process_.reset(); }
    void signal(int sig) {
        if (process_) process_->signal(sig);
    }
    // A fresh Redis on the same port.
    bool start() {
        process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            findProgram("redis-server"), "--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir", dir_,
            "--save", "", "--appendonly", "no", "--daemonize", "no", "--logfile", ""});
        double end = steadySeconds() + 10;
        while (!process_->has("Ready to accept connections") && steadySeconds() < end) {
            process_->read(10);
            if (process_->text.find("Address already in use") != std::string::npos) break;
        }
        if (!process_->has("Ready to accept connections")) process_.reset();
        return up();
    }

private:
    std::string dir_;
    uint16_t port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

// Asks Redis directly, and waits for the answer: what the servers left there.
class RedisProbe {
public:
    explicit RedisProbe(const RedisAddress& a) : client_(a) { client_.start(); }
    std::optional<RedisReply> ask(RedisCommand command, double seconds = 5) {
        double end = steadySeconds() + seconds;
        while (!client_.up() && steadySeconds() < end)
            ::usleep(1000);
        if (!client_.submit(++tag_, {std::move(command)})) return std::nullopt;
        RedisClient::Result r;
        while (steadySeconds() < end) {
            if (client_.take(r)) return r.ok ? std::optional(r.replies.at(0)) : std::nullopt;
            ::usleep(500);
        }
        return std::nullopt;
    }

private:
    RedisClient client_;
    uint64_t tag_ = 0;
};

} // namespace brix::registry::test
