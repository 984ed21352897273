// The small parts of the UDP service: the settings file of server addresses, the cookie hash and
// the message batches.
#include "platform/net/MessageBatch.h"
#include "platform/net/ServerDirectory.h"
#include "platform/net/SipHash.h"
#include "platform/net/UdpCookie.h"

#include <gtest/gtest.h>

#include <numeric>

namespace brix::net::test {
namespace {

TEST(ServerDirectory, TheSettingsFileMapsRegionsAndRefusesWhatItDoesNotUnderstand) {
    std::string error;
    // One text tries each liberty the format allows: whole-line comments, blank lines, spaces at
    // either end of a line or around the equals sign, none at all, and a comment after an entry.
    // Asia is absent on purpose, so the lookup for it below must return null.
    auto d = ServerDirectory::parse("# rooms\n eu = rooms.example.net:7777 \n\nus=10.0.0.2:9000 # second\n",
                                    error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(*d->find(Region::Eu), (Endpoint{"rooms.example.net", 7777}));
    EXPECT_EQ(d->find(Region::Us)->port, 9000);
    EXPECT_EQ(d->find(Region::Asia), nullptr) << "a region left out has no server";

    struct Bad {
        const char* text;
        const char* why;
    };
    for (Bad b : {Bad{"eu 127.0.0.1:7777", "line 1: expected 'region = host:port'"},
                  Bad{"\nmars = 1.2.3.4:5", "line 2: unknown region 'mars'"},
                  Bad{"eu = 127.0.0.1", "expected host:port"}, Bad{"eu = host:0", "from 1 to 65535"},
                  Bad{"eu = host:65536", "from 1 to 65535"}, Bad{"eu = ho st:1", "not a host name"},
                  Bad{"eu = :80", "not a host name"}}) {
        EXPECT_FALSE(ServerDirectory::parse(b.text, error)) << b.text;
        EXPECT_NE(error.find(b.why), std::string::npos) << b.text << " -> " << error;
    }
    EXPECT_FALSE(ServerDirectory::load("/nonexistent/servers.cfg", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(UdpCookie, TheHashMatchesItsReferenceAndACookieFitsOnlyItsSourceAndTime) {
    std::array<uint8_t, 16> key;
    // The key holds bytes 0 to 15 and the message bytes 0 to 14. Fifteen is not a multiple of
    // SipHash's 8-byte blocks, so the hash must also handle a partial last block.
    std::iota(key.begin(), key.end(), uint8_t(0));
    std::vector<uint8_t> msg(15);
    std::iota(msg.begin(), msg.end(), uint8_t(0));
    EXPECT_EQ(sipHash24(key, msg), 0xa129ca6149be45e5ull) << "the published test vector";

    UdpCookie gate(key);
    auto request = UdpCookie::request();
    auto answer = gate.answer(request, 0x0100007f, 4000, 100.0);
    ASSERT_TRUE(answer);
    std::optional<uint32_t> cookie = UdpCookie::readAnswer(*answer);
    ASSERT_TRUE(cookie);
    EXPECT_TRUE(gate.valid(*cookie, 0x0100007f, 4000, 100.0));
    // Time is an argument, so expiry is tested without waiting: one kCookieSeconds later the
    // cookie still passes, two later it does not.
    EXPECT_TRUE(gate.valid(*cookie, 0x0100007f, 4000, 100.0 + kCookieSeconds)) << "still good a while";
    EXPECT_FALSE(gate.valid(*cookie, 0x0100007f, 4000, 100.0 + 2 * kCookieSeconds));
    EXPECT_FALSE(gate.valid(*cookie, 0x0100007f, 4001, 100.0)) << "another port";
    EXPECT_FALSE(gate.valid(*cookie, 0x0200007f, 4000, 100.0)) << "another address";
    EXPECT_FALSE(UdpCookie(std::array<uint8_t, 16>{}).valid(*cookie, 0x0100007f, 4000, 100.0))
        << "another key";
    // Zero is what a connect without a cookie carries, so it must not pass as one.
    EXPECT_FALSE(gate.valid(0, 0x0100007f, 4000, 100.0));
    // Only the exact request is answered, and the answer is smaller than it.
    std::vector<uint8_t> shorter(request.begin(), request.end() - 1);
    EXPECT_FALSE(gate.answer(shorter, 0x0100007f, 4000, 100.0));
    EXPECT_LT(answer->size(), request.size());
}

TEST(MessageBatch, SplitsWhatWasAddedAndStopsAtAMalformedLength) {
    MessageBatch b;
    // The 300-byte message has a length that does not fit in one byte, so the batch must also
    // write and read longer lengths.
    std::vector<std::vector<uint8_t>> in = {{1}, std::vector<uint8_t>(300, 7), {2, 3}};
    for (auto& m : in)
        b.add(m);
    std::vector<std::vector<uint8_t>> out;
    // The span handed over is only a view, and further down the batch is a temporary, so each
    // message is copied out.
    auto collect = [&](std::span<const uint8_t> m) { out.emplace_back(m.begin(), m.end()); };
    EXPECT_TRUE(MessageBatch::split(b.bytes(), collect));
    EXPECT_EQ(out, in);
    std::vector<uint8_t> bytes(b.bytes().begin(), b.bytes().end());
    bytes.push_back(9); // a length of 9 with nothing after it
    out.clear();
    // Messages are handed over as they are found, so a false result does not mean that the
    // callback was never called.
    EXPECT_FALSE(MessageBatch::split(bytes, collect));
    EXPECT_EQ(out, in) << "what came before the damage is kept";
    out.clear();
    EXPECT_FALSE(MessageBatch::split(std::vector<uint8_t>{0}, collect)) << "an empty message";
    EXPECT_FALSE(MessageBatch::split(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, collect));
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace brix::net::test
