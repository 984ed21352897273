/*
 * Checks the Redis client on its own, without room servers: how an address is read, then how a
 * batch of commands goes in through submit() and comes back, whole or failed, through take(). Each
 * client is started and waited for with w8() before the first submit, because a submit is refused
 * while the link is down. The last test freezes Redis to see that calls stay short and the queue
 * bounded.
 */
#include "RegistryHarness.h"

namespace brix::registry::test {
namespace {

TEST(RedisUrl, TheRegistryIsNamedAsRedisHostPortAndDatabase) {
    struct Case {
        const char* url;
        bool ok;
        RedisAddress want;
        const char* error;
    };
    // Without a slash the database is 0, but a slash must be followed by a number: "/3" gives 3
    // and a bare "/" is refused.
    for (const Case& c : {Case{"redis://127.0.0.1:6379", true, {"127.0.0.1", 6379, 0}, ""},
                          Case{"redis://cache.example.net:6380/3", true, {"cache.example.net", 6380, 3}, ""},
                          Case{"redis://127.0.0.1", false, {}, "expected host:port"},
                          Case{"redis://127.0.0.1:6379/", false, {}, "database must be a number"},
                          Case{"redis://127.0.0.1:6379/-1", false, {}, "database must be a number"},
                          Case{"redis://h;FLUSHALL:6379", false, {}, "not a host name"},
                          Case{"rediss://127.0.0.1:6379", false, {}, "redis://HOST:PORT[/DB]"}}) {
        std::string error;
        std::optional<RedisAddress> got = parseRedisUrl(c.url, error);
        // Stops here on a mismatch, since reading through got below needs a value.
        ASSERT_EQ(got.has_value(), c.ok) << c.url << ": " << error;
        if (c.ok) {
            EXPECT_EQ(got->host, c.want.host) << c.url;
            EXPECT_EQ(got->port, c.want.port) << c.url;
            EXPECT_EQ(got->db, c.want.db) << c.url;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.url << ": " << error;
        }
    }
}

TEST(RedisClient, ArgumentsTravelAsTheyAreAndEveryReplyKeepsItsShape) {
    BRIX_NEED_REDIS();
    RedisProcess redis;
    ASSERT_TRUE(redis.up());
    RedisClient client(RedisAddress{"127.0.0.1", redis.port(), 5});
    client.start();
    // The NUL is added as a char of its own, because inside the literal it would end the string
    // there. The rest looks like protocol framing, line ends included.
    const std::string binary = std::string("a\r\n*3\r\n$3\r\nDEL ") + '\0' + "\xff";
    // Replies are matched to commands by position. LRANGE reads the list RPUSH just made, and HGET
    // on that same list draws the type error expected at index 6.
    std::vector<RedisCommand> batch{{"SET", binary, binary}, {"GET", binary}, {"INCR", "n"}, {"GET", "nothing"},
                                    {"RPUSH", "l", "x", "y"}, {"LRANGE", "l", "0", "-1"}, {"HGET", "l", "f"}};
    ASSERT_TRUE(w8([&] { return client.up(); }));
    ASSERT_TRUE(client.submit(7, batch));
    RedisClient::Result r;
    ASSERT_TRUE(w8([&] { return client.take(r); }));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tag, 7u);
    ASSERT_EQ(r.replies.size(), batch.size());
    EXPECT_EQ(r.replies[0].type, RedisReply::Type::Status);
    EXPECT_EQ(r.replies[1].str, binary);
    EXPECT_EQ(r.replies[2].integer, 1);
    EXPECT_EQ(r.replies[3].type, RedisReply::Type::Nil);
    ASSERT_EQ(r.replies[5].elements.size(), 2u);
    EXPECT_EQ(r.replies[5].elements[1].str, "y");
    EXPECT_TRUE(r.replies[6].isError()) << "a wrong type is a reply, not a lost link";
    EXPECT_TRUE(client.up());
    // The database named in the address was the one written.
    RedisProbe zero(redis.address());
    // INCR made n in database 5, while this probe reads database 0.
    EXPECT_EQ(zero.ask({"EXISTS", "n"})->integer, 0);
}

TEST(RedisClient, ARedisThatStopsAnsweringNeverHoldsTheCallerAndWhatWaitsIsBounded) {
    BRIX_NEED_REDIS();
    RedisProcess redis;
    ASSERT_TRUE(redis.up());
    RedisOptions o;
    o.maxBatches = 3;
    o.replyTimeout = 0.3;
    RedisClient client(redis.address(), o);
    client.start();
    ASSERT_TRUE(w8([&] { return client.up(); }));
    // A stopped process keeps its sockets open, so no close or reset reaches the client and only
    // the reply timeout can tell it the link is dead.
    redis.signal(SIGSTOP);
    double before = wallSeconds();
    int accepted = 0;
    for (int i = 0; i < 5; ++i)
        accepted += client.submit(uint64_t(i), {{"PING"}});
    // A submit that waited would wait for the reply timeout (0.3 s).
    EXPECT_LT(wallSeconds() - before, 0.25) << "submitting never waits";
    EXPECT_EQ(accepted, 3);
    // No reply in time: the link counts as lost, and every batch it held fails.
    std::vector<RedisClient::Result> results;
    ASSERT_TRUE(w8([&] {
        RedisClient::Result r;
        while (client.take(r))
            results.push_back(r);
        return results.size() == 3;
    }));
    for (const RedisClient::Result& r : results)
        EXPECT_FALSE(r.ok);
    EXPECT_FALSE(client.submit(9, {{"PING"}})) << "refused while the link is down";
    redis.signal(SIGCONT);
    // The first connection counted as one, so two means a new link and not the old state read
    // late.
    ASSERT_TRUE(w8([&] { return client.up() && client.ups() >= 2; }));
    ASSERT_TRUE(client.submit(10, {{"PING"}}));
    RedisClient::Result r;
    ASSERT_TRUE(w8([&] { return client.take(r); }));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.replies.at(0).str, "PONG");
}

} // namespace
} // namespace brix::registry::test
