// `brixmoor sim --server`: the runner's clients play through a real UDP server (here one serviced
// on a thread of the test), paced by the clock.
#include "Commands.h"
#include "platform/net/EnetServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <sstream>
#include <thread>

namespace brix::test {
namespace {

class ServerThread {
public:
    ServerThread() {
        net::EnetServerOptions o;
        o.bind = "127.0.0.1";
        std::string error;
        ok = server_.start(error);
        EXPECT_TRUE(ok) << error;
        port_ = server_.port(); // read before the thread owns the server
        thread_ = std::thread([this] {
            while (!stop_.load())
                server_.service(5);
            server_.shutdown(200);
        });
    }
    ~ServerThread() {
        stop_.store(true);
        thread_.join();
    }
    uint16_t port() const { return port_; }
    bool ok = false;

private:
    net::EnetServer server_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(SimServer, TheRunnersClientsCreateAndJoinARoomOnARealServer) {
    ServerThread server;
    ASSERT_TRUE(server.ok);
    std::ostringstream out, err;
    int status = app::runSimCommand({"--server", "127.0.0.1:" + std::to_string(server.port()), "--clients",
                                     "2", "--mode", "DM", "--seconds", "0.5", "--json"},
                                    out, err);
    ASSERT_EQ(status, 0) << err.str() << out.str();
    nlohmann::json j = nlohmann::json::parse(out.str());
    EXPECT_EQ(j["room"]["players"], 2) << j["steps"].dump(1);
    for (const auto& c : j["clients"])
        EXPECT_TRUE(c["in_room"].get<bool>()) << c.dump();
    ASSERT_EQ(j["players"].size(), 2u);
    for (const auto& p : j["players"])
        EXPECT_TRUE(p["has_body"].get<bool>()) << p.dump();
    EXPECT_TRUE(j["errors"].empty()) << j["errors"].dump();
    // Paced by the clock: the run took about as long on the wall as it simulated.
    EXPECT_GT(j["wall_seconds"].get<double>(), 0.8 * j["sim_seconds"].get<double>());
}

TEST(SimServer, AServerFlagThatIsNeitherAnAddressNorAFileIsRefused) {
    std::ostringstream out, err;
    EXPECT_EQ(app::runSimCommand({"--server", "localhost:99999"}, out, err), 2);
    EXPECT_NE(err.str().find("the port must be a number from 1 to 65535"), std::string::npos) << err.str();
}

} // namespace
} // namespace brix::test
