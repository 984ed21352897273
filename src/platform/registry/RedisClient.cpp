/*
 * Sends batches of Redis commands from a worker thread, so that submit and take do not wait for
 * the network. A submitted batch waits in the queue until the worker puts it into a round, sends
 * the round as one pipeline and files one result per batch, which take hands out in order of
 * submission. The mutex guards the queue, the results and their counts, while the connection
 * belongs to the worker alone. When the link breaks, unanswered batches come back as failed,
 * nothing is sent again, and the worker reconnects.
 */
#include "platform/registry/RedisClient.h"

#include "platform/net/ServerDirectory.h"

#include <hiredis/hiredis.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace brix::registry {
namespace {

constexpr size_t kCommandsPerRound = 4096; // one pipeline takes batches up to about this many commands

// Splits whole seconds from the rest: 1.5 becomes 1 s and 500000 us.
timeval toTimeval(double seconds) {
    timeval tv{};
    tv.tv_sec = time_t(seconds);
    tv.tv_usec = suseconds_t((seconds - double(tv.tv_sec)) * 1e6);
    return tv;
}

// Makes a deep copy, arrays included, so the caller can free the hiredis reply right after. A null
// pointer, a nil reply or a type not listed gives a default RedisReply.
RedisReply convert(const redisReply* r) {
    RedisReply out;
    if (!r) return out;
    switch (r->type) {
    case REDIS_REPLY_INTEGER:
        out.type = RedisReply::Type::Integer;
        out.integer = r->integer;
        break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
        out.type = r->type == REDIS_REPLY_STRING   ? RedisReply::Type::String
                   : r->type == REDIS_REPLY_STATUS ? RedisReply::Type::Status
                                                   : RedisReply::Type::Error;
        // Copied by length, because a Redis string may contain zero bytes.
        out.str.assign(r->str, r->len);
        break;
    case REDIS_REPLY_ARRAY:
        out.type = RedisReply::Type::Array;
        out.elements.reserve(r->elements);
        for (size_t i = 0; i < r->elements; ++i)
            out.elements.push_back(convert(r->element[i]));
        break;
    default:
        break;
    }
    return out;
}

} // namespace

std::string RedisAddress::text() const {
    return "redis://" + host + ":" + std::to_string(port) + "/" + std::to_string(db);
}

std::optional<RedisAddress> parseRedisUrl(std::string_view url, std::string& error) {
    constexpr std::string_view scheme = "redis://";
    if (url.substr(0, scheme.size()) != scheme) {
        error = "the registry must be given as redis://HOST:PORT[/DB], got '" + std::string(url) + "'";
        return std::nullopt;
    }
    std::string_view rest = url.substr(scheme.size());
    RedisAddress a;
    if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
        std::string_view db = rest.substr(slash + 1);
        auto [end, ec] = std::from_chars(db.data(), db.data() + db.size(), a.db);
        // The end check refuses trailing text such as "2x"; an empty number, as in a URL ending in
        // "/", fails through ec.
        if (ec != std::errc() || end != db.data() + db.size() || a.db < 0 || a.db > 1'000'000) {
            error = "the registry's database must be a number, got '" + std::string(db) + "'";
            return std::nullopt;
        }
        rest = rest.substr(0, slash);
    }
    std::optional<net::Endpoint> e = net::parseEndpoint(rest, error);
    if (!e) {
        error = "registry " + std::string(url) + ": " + error;
        return std::nullopt;
    }
    a.host = e->host;
    a.port = e->port;
    return a;
}

struct RedisClient::Impl {
    struct Batch {
        uint64_t tag = 0;
        std::vector<RedisCommand> commands;
    };

    RedisAddress address;
    RedisOptions options;
    std::thread worker;
    mutable std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Batch> queue;
    std::deque<Result> done;
    // Covers batches queued, in flight and finished alike, so results that nobody takes also use
    // up maxBatches.
    size_t held = 0;     // submitted and not yet taken
    size_t inFlight = 0; // taken by the worker, not yet answered
    bool stopping = false;
    std::string why = "not connected yet";
    std::atomic<bool> isUp{false};
    std::atomic<uint64_t> upCount{0}, sent{0};
    // Used by the worker thread only, hence without the lock.
    redisContext* ctx = nullptr;

    // A round's results, and the link's loss if it broke on the way: under one lock, so a caller
    // that takes a failed result never finds the link still up.
    void finish(std::vector<Result>& results, const std::string* lost) {
        if (lost && ctx) redisFree(ctx);
        if (lost) ctx = nullptr;
        std::lock_guard lock(mutex);
        inFlight = 0;
        for (Result& r : results)
            done.push_back(std::move(r));
        // Comes after the round's own results, so that done keeps the order of submission.
        if (lost) failQueued(*lost);
        idle.notify_all();
    }
    // The link is gone: what is queued fails with it.
    void down(std::string reason) {
        if (ctx) redisFree(ctx);
        ctx = nullptr;
        std::lock_guard lock(mutex);
        failQueued(std::move(reason));
        idle.notify_all();
    }
    // Under the lock.
    void failQueued(std::string reason) {
        // submit checks isUp under the same lock, so no batch can slip into the queue once it has
        // been emptied here.
        isUp = false;
        why = std::move(reason);
        while (!queue.empty()) {
            done.push_back(Result{queue.front().tag, false, {}});
            queue.pop_front();
        }
    }
    bool connect() {
        redisContext* c =
            redisConnectWithTimeout(address.host.c_str(), address.port, toTimeval(options.connectTimeout));
        if (!c || c->err) {
            // ctx is not set yet, so down frees nothing; c is freed separately, after its error
            // text has been copied.
            down(c ? std::string(c->errstr) : "out of memory");
            if (c) redisFree(c);
            return false;
        }
        // From here on a reply that takes longer than this makes the read fail, which run treats
        // as a broken link.
        redisSetTimeout(c, toTimeval(options.replyTimeout));
        ctx = c;
        // A socket that connects is not yet a Redis that answers (a stalled one still accepts).
        RedisCommand hello =
            address.db != 0 ? RedisCommand{"SELECT", std::to_string(address.db)} : RedisCommand{"PING"};
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (const std::string& a : hello) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        auto* r = static_cast<redisReply*>(redisCommandArgv(ctx, int(argv.size()), argv.data(), lens.data()));
        bool ok = r && r->type != REDIS_REPLY_ERROR;
        // Copied before down frees the context that holds the text.
        std::string error =
            r && r->type == REDIS_REPLY_ERROR ? std::string(r->str, r->len) : std::string(ctx->errstr);
        if (r) freeReplyObject(r);
        if (!ok) {
            down(address.db != 0 ? "cannot select database " + hello[1] + ": " + error : error);
            return false;
        }
        std::lock_guard lock(mutex);
        isUp = true;
        ++upCount;
        return true;
    }
    void run() {
        std::vector<Batch> round;
        std::vector<Result> results;
        std::vector<const char*> argv;
        std::vector<size_t> lens;
        for (;;) {
            if (!ctx) {
                {
                    std::lock_guard lock(mutex);
                    if (stopping) break;
                }
                if (!connect()) {
                    std::unique_lock lock(mutex);
                    // The predicate looks at stopping alone: stop ends the pause early, while
                    // other wake-ups do not shorten the retry interval.
                    wake.wait_for(lock, std::chrono::duration<double>(options.retryInterval),
                                  [&] { return stopping; });
                    continue;
                }
            }
            round.clear();
            {
                std::unique_lock lock(mutex);
                wake.wait_for(lock, std::chrono::milliseconds(100),
                              [&] { return stopping || !queue.empty(); });
                if (stopping) break;
                size_t commands = 0;
                // The first batch is taken whatever its size, or one above the limit would never
                // leave the queue. With batches of 3000, 1000 and 200 commands, the first two make
                // 4000 and go out; the third would make 4200 and waits for the next round.
                while (!queue.empty() &&
                       (round.empty() || commands + queue.front().commands.size() <= kCommandsPerRound)) {
                    commands += queue.front().commands.size();
                    round.push_back(std::move(queue.front()));
                    queue.pop_front();
                }
                // Set under the same lock that emptied the queue, so drain cannot mistake a round
                // being worked on for an idle client.
                inFlight = round.size();
            }
            if (round.empty()) continue;
            // One pipeline: every command of the round goes out, then the replies are read in order.
            bool broken = false;
            for (const Batch& b : round) {
                for (const RedisCommand& cmd : b.commands) {
                    argv.clear();
                    lens.clear();
                    for (const std::string& arg : cmd) {
                        argv.push_back(arg.data());
                        lens.push_back(arg.size());
                    }
                    // This only adds to the output buffer; the first redisGetReply below writes it
                    // out. Passing lengths keeps arguments with spaces or zero bytes intact.
                    if (redisAppendCommandArgv(ctx, int(argv.size()), argv.data(), lens.data()) != REDIS_OK)
                        broken = true;
                    ++sent;
                }
            }
            results.clear();
            for (Batch& b : round) {
                // Once the link is broken, the remaining batches of the round fail without a read,
                // while those already answered in full stay ok.
                Result r{b.tag, !broken, {}};
                for (size_t i = 0; i < b.commands.size() && r.ok; ++i) {
                    void* raw = nullptr;
                    // An error reply from Redis to a single command is not a failure here: it is
                    // stored in that command's place and the batch stays ok.
                    if (redisGetReply(ctx, &raw) != REDIS_OK || !raw) {
                        broken = true;
                        r.ok = false;
                        break;
                    }
                    r.replies.push_back(convert(static_cast<redisReply*>(raw)));
                    freeReplyObject(raw);
                }
                // A batch has all its replies or none. A failed one may still have been carried
                // out by Redis, wholly or in part.
                if (!r.ok) r.replies.clear();
                results.push_back(std::move(r));
            }
            std::string lost;
            if (broken) lost = ctx && ctx->errstr[0] ? std::string(ctx->errstr) : "the connection was lost";
            finish(results, broken ? &lost : nullptr);
        }
        if (ctx) redisFree(ctx);
        ctx = nullptr;
        isUp = false;
    }
};

// Does not connect; until start has run and the link is up, submit refuses every batch.
RedisClient::RedisClient(RedisAddress address, RedisOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->address = std::move(address);
    impl_->options = options;
}

RedisClient::~RedisClient() {
    stop();
}

// Does nothing while a worker exists. After stop it can be called again, which is why stopping is
// reset before the new thread reads it.
void RedisClient::start() {
    if (impl_->worker.joinable()) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = false;
    }
    impl_->worker = std::thread([this] { impl_->run(); });
}

// The worker looks at stopping between rounds, so a round already taken is finished first, and the
// join may last as long as a connect or reply wait in progress.
void RedisClient::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    if (impl_->worker.joinable()) impl_->worker.join();
}

// On false the batch is dropped and no result will follow for its tag. On true exactly one result
// is filed once the batch is answered or the link is lost.
bool RedisClient::submit(uint64_t tag, std::vector<RedisCommand> batch) {
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->isUp || impl_->stopping || impl_->held >= impl_->options.maxBatches) return false;
        ++impl_->held;
        impl_->queue.push_back(Impl::Batch{tag, std::move(batch)});
    }
    impl_->wake.notify_one();
    return true;
}

// Frees one of the maxBatches places, for failed results too.
bool RedisClient::take(Result& out) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->done.empty()) return false;
    out = std::move(impl_->done.front());
    impl_->done.pop_front();
    --impl_->held;
    return true;
}

bool RedisClient::up() const {
    return impl_->isUp;
}

// Grows with each successful connect, so a caller can notice a loss and reconnect that happened
// between two calls of up.
uint64_t RedisClient::ups() const {
    return impl_->upCount;
}

// The text stays after a reconnect, so it describes the present state only while up is false.
std::string RedisClient::problem() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->why;
}

const RedisAddress& RedisClient::address() const {
    return impl_->address;
}

// Counts commands as they are buffered, answered or not; the PING or SELECT of connect is left
// out.
uint64_t RedisClient::commandsSent() const {
    return impl_->sent;
}

// True means that nothing is queued or in flight; the results still have to be fetched with take.
// False means the time ran out first.
bool RedisClient::drain(double seconds) {
    std::unique_lock lock(impl_->mutex);
    return impl_->idle.wait_for(lock, std::chrono::duration<double>(seconds),
                                [&] { return impl_->queue.empty() && impl_->inFlight == 0; });
}

} // namespace brix::registry
