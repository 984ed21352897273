// A connection to Redis on a worker thread of its own, so that no caller ever waits on the network.
// The caller queues batches of commands, each command as its list of arguments (sent as they are,
// binary-safe: nothing is ever formatted into a command text); the worker sends a batch as one
// pipeline and queues its replies for the caller to take. Everything the worker holds for the
// caller (batches waiting, in flight, answered and not yet taken) is bounded: past the bound, or
// while the link is down, a batch is refused at once. When the link fails, the worker fails what it
// holds, says why, and connects again every retry interval.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brix::registry {

struct RedisAddress {
    std::string host;
    uint16_t port = 6379;
    int db = 0;
    std::string text() const; // "redis://host:port/db"
};

// "redis://HOST:PORT[/DB]"; nothing (and the reason) otherwise.
std::optional<RedisAddress> parseRedisUrl(std::string_view url, std::string& error);

struct RedisReply {
    enum class Type : uint8_t { Nil, Integer, String, Status, Error, Array };
    Type type = Type::Nil;
    long long integer = 0;
    std::string str; // String, Status and Error
    std::vector<RedisReply> elements;

    bool isError() const { return type == Type::Error; }
    bool isString() const { return type == Type::String; }
    bool isArray() const { return type == Type::Array; }
    bool isInteger() const { return type == Type::Integer; }
};

using RedisCommand = std::vector<std::string>;

struct RedisOptions {
    size_t maxBatches = 4096;    // held for the caller at once
    double connectTimeout = 0.5; // seconds
    double replyTimeout = 1.0;   // a reply later than this counts as a lost link
    double retryInterval = 0.5;  // between two connection attempts
};

class RedisClient {
public:
    explicit RedisClient(RedisAddress address, RedisOptions options = {});
    ~RedisClient(); // stops the worker; what it held is dropped
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    void start();
    void stop();

    // Queues `batch` under `tag`; false (nothing queued) when the link is down or the bound is reached.
    bool submit(uint64_t tag, std::vector<RedisCommand> batch);
    struct Result {
        uint64_t tag = 0;
        bool ok = false;                 // every reply came; false when the link failed first
        std::vector<RedisReply> replies; // one per command when ok
    };
    // Takes the oldest finished batch; false when none waits.
    bool take(Result& out);

    // The link as the worker last saw it.
    bool up() const;
    uint64_t ups() const; // how often it has come up
    std::string problem() const; // why it is down
    const RedisAddress& address() const;
    uint64_t commandsSent() const;
    // Waits at most `seconds` until the worker holds no batch that is queued or in flight.
    bool drain(double seconds);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace brix::registry
