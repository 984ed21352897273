// `brixmoor-server` as its own process on 127.0.0.1: a client meets the room service through it,
// every event is a line of its log, and SIGTERM stops it after telling the clients. Flags are
// checked in-process.
#include "ServerCommand.h"
#include "platform/net/EnetLink.h"
#include "platform/net/RoomClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace brix::test {
namespace {

// Seconds on the steady clock, so a change of the system time cannot stretch or cut a deadline.
// The clients are stepped with this same time.
double wall() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Owns the child process and the read end of its output pipe. What the child prints gathers in
// `text` only when something calls read(), so waits must keep reading.
class ServerProcess {
public:
    ServerProcess() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        // In the child, standard output becomes the pipe before the program is replaced. Port 0
        // lets the system pick a free port, which port() then learns from the log. If the exec
        // fails, _exit ends the child with 127 without running the test program's own exit
        // handlers.
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::execl(BRIX_SERVER_BIN, "brixmoor-server", "--bind", "127.0.0.1", "--port", "0", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent keeps just the read end, made non-blocking so that the loop in read() stops
        // once the pipe is drained.
        out_ = fds[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
    }
    // A test that fails early leaves the server running, so it is killed and reaped here. After
    // exited() has reaped it the pid may belong to another process, hence the check.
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
        // Ends with 0 when the writer has closed, or with -1 when nothing more is waiting.
        while ((n = ::read(out_, buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
    }
    // Searches everything printed so far, so a line logged before the call counts too.
    bool waitFor(const std::string& what, double seconds = 5) {
        double end = wall() + seconds;
        while (text.find(what) == std::string::npos && wall() < end)
            read(10);
        return text.find(what) != std::string::npos;
    }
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
        // With WNOHANG the result is 0 while the child runs. A success reaps it and can happen
        // once, so `exited_` remembers it for later calls.
        if (::waitpid(pid_, &s, WNOHANG) != pid_) return false;
        exited_ = true;
        // An end by a signal has no exit code and gives -1, which a test expecting 0 rejects.
        status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        // Collects the last lines still in the pipe, such as the "stopped" the test looks for.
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

TEST(Server, ClientsMeetThroughTheProcessWhichLogsEveryEventAndStopsCleanly) {
    ServerProcess server;
    uint16_t port = server.port();
    ASSERT_NE(port, 0) << server.text;
    auto makeClient = [&](const char* nickname) {
        auto c = std::make_unique<net::RoomClient>(std::make_unique<net::EnetLink>(
            net::ServerDirectory::everywhere(net::Endpoint{"127.0.0.1", port})));
        c->setNickname(nickname);
        return c;
    };
    auto ann = makeClient("Ann"), bob = makeClient("Bob");
    std::vector<net::NetEvent> annEvents;
    ann->setEventSink([&](const net::NetEvent& e) { annEvents.push_back(e); });
    // The clients move only when stepped here. Each round also drains the server's log, waiting up
    // to 1 ms, which keeps the loop from spinning.
    auto until = [&](const std::function<bool()>& done) {
        double end = wall() + 5;
        while (!done() && wall() < end) {
            double now = wall();
            for (net::RoomClient* c : {ann.get(), bob.get()}) {
                c->dispatchIncoming(now);
                c->sendOutgoing(now);
            }
            server.read(1);
        }
        return done();
    };
    ASSERT_TRUE(ann->connect("V2.0") && bob->connect("V2.0"));
    ASSERT_TRUE(until([&] { return ann->inLobby() && bob->inLobby(); }));
    ASSERT_TRUE(ann->createRoom("Arena: DM", {}));
    ASSERT_TRUE(until([&] { return ann->inRoom() && !bob->roomList().empty(); }));
    // True means only that the request went out: the room does not exist, and the refusal is
    // checked in the log below.
    ASSERT_TRUE(bob->joinRoom("Nowhere"));
    ASSERT_TRUE(until([&] { return bob->inLobby(); }));
    ASSERT_TRUE(bob->joinRoom("Arena: DM"));
    ASSERT_TRUE(until([&] { return bob->inRoom(); }));
    ASSERT_TRUE(bob->leaveRoom());
    ASSERT_TRUE(until([&] { return bob->inLobby(); }));
    for (const char* line : {"connection 1 from 127.0.0.1:", "room 'Arena: DM' created by connection",
                             "refused to let connection", "into room 'Nowhere'",
                             "joined room 'Arena: DM' as actor 2", "left room 'Arena: DM'"})
        EXPECT_TRUE(server.waitFor(line)) << line << "\n" << server.text;

    // Stopped while the clients are still there: they are told, and it exits cleanly.
    server.terminate();
    // Both clients must still be stepped after the signal, or Ann would not receive the server's
    // goodbye. Calling exited() is also what fills in `status`.
    ASSERT_TRUE(until([&] { return server.exited() && ann->state() == net::ClientState::Disconnected; }));
    EXPECT_EQ(server.status, 0);
    EXPECT_NE(server.text.find("stopped"), std::string::npos);
    // Looks at the last event, so nothing may follow the disconnection.
    EXPECT_EQ(annEvents.back().kind, net::NetEventKind::Disconnected);
    EXPECT_EQ(annEvents.back().cause, net::DisconnectCause::ServerClosed);
    EXPECT_EQ(annEvents.back().reason, "the server is shutting down");
}

TEST(Server, BadFlagsAreRefusedBeforeAnythingBinds) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Raised before the first call, so no case asks for a server that keeps running.
    std::atomic<bool> stop{true};
    // The case with port 0 lacks --public-address too, yet expects the complaint about the port:
    // the registry's URL has to be checked before the missing address.
    for (const Case& c :
         {Case{{"--port", "70000"}, "--port must be between 0 and 65535"},
          Case{{"--max-peers", "0"}, "--max-peers must be between 1 and 4095"},
          Case{{"--log-level", "loud"}, "--log-level must be error, info or debug"},
          Case{{"--bind", "somewhere"}, "not an IPv4 address"}, Case{{"extra"}, "unexpected argument"},
          Case{{"--speed", "1"}, "unknown flag --speed"},
          Case{{"--registry", "http://127.0.0.1:6379"}, "redis://HOST:PORT[/DB]"},
          Case{{"--registry", "redis://127.0.0.1:6379/two", "--public-address", "a"}, "database must be a number"},
          Case{{"--registry", "redis://127.0.0.1:0"}, "port must be a number from 1 to 65535"},
          Case{{"--registry", "redis://127.0.0.1:6379"}, "--registry needs --public-address"},
          Case{{"--registry", "redis://127.0.0.1:6379", "--public-address", "a b:7777"}, "--public-address"},
          Case{{"--public-address", "127.0.0.1:7777"}, "only for a server with --registry"}}) {
        std::ostringstream out, err;
        int status = app::runServer(c.args, out, err, stop);
        EXPECT_NE(status, 0) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    std::ostringstream out, err;
    EXPECT_EQ(app::runServer({"--help"}, out, err, stop), 0);
    EXPECT_NE(out.str().find("--max-peers N"), std::string::npos);
}

} // namespace
} // namespace brix::test
