// The registry's life and this server's side of it: the link's ups and downs, the publication of
// the rooms here under the lease, and the claims on their names. Reading the other servers is in
// RegistryReader.cpp, placements, routes and tickets in RegistryRequests.cpp.
#include "platform/registry/RoomRegistry.h"

#include "platform/net/RoomServer.h"
#include "platform/net/SecureRandom.h"
#include "platform/registry/RegistryScripts.h"

#include <algorithm>

namespace brix::registry {
namespace {

// A change of load alone (connections come and go) is published at most this often.
constexpr double kLoadSeconds = 0.1;

} // namespace

// Keeps one server's rooms listed in Redis and holds the claims on their names. Room events only
// record work in local_, dirty_ and released_. service() then runs the callbacks of finished
// batches, follows the link and lets publish() turn that record into one batch, whose callback
// settles which names are held. The waiting_ map ties each batch to its callback by tag. Nothing
// is published before start(), and service() has to be called repeatedly, since replies, renewals
// and retries happen only there. A failed batch is not repaired piece by piece: republish_ makes
// the next one carry everything.
RoomRegistry::RoomRegistry(net::RoomServer& server, RegistryOptions options)
    : server_(server), o_(std::move(options)), redis_(o_.redis, o_.client),
      id_(net::secureRandomHex(kServerIdChars / 2)) {}

// The server is detached only if start() attached it.
RoomRegistry::~RoomRegistry() {
    redis_.stop();
    if (started_) server_.setCluster(nullptr);
}

// Rooms that already exist are passed through roomChanged(), so they get their claims and dirty
// marks like rooms made later. A second call does nothing.
void RoomRegistry::start() {
    if (started_) return;
    started_ = true;
    server_.setCluster(this);
    server_.forEachRoom([&](const net::ServerRoom& room) { roomChanged(room); });
    redis_.start();
    say("registry " + redis_.address().text() + ": this server is " + id_ + ", reached at " + o_.publicAddress);
}

RegistryStats RoomRegistry::stats() const {
    RegistryStats s = stats_;
    s.servers = servers_.size();
    s.remoteRooms = remoteCount_;
    s.commandsSent = redis_.commandsSent();
    return s;
}

// Rooms sent to a server since its load was last read are added, so a burst of creates does not
// keep choosing the same one: a load read as 40 with 3 placed counts as 43. Servers not yet synced
// are left out.
std::map<std::string, long long> RoomRegistry::loads() const {
    std::map<std::string, long long> out{{id_, load()}};
    for (const auto& [id, s] : servers_)
        if (s.synced) out[id] = s.load + s.placed;
    return out;
}

long long RoomRegistry::load() const {
    return static_cast<long long>(server_.connectionCount() + server_.roomCount());
}

// On false the callback is dropped and will never run, so the caller must undo its own state. On
// true it runs later, from service(), not from within this call.
bool RoomRegistry::submit(std::vector<RedisCommand> batch, Done done) {
    uint64_t tag = nextTag_++;
    if (!redis_.submit(tag, std::move(batch))) return false;
    waiting_.emplace(tag, std::move(done));
    return true;
}

void RoomRegistry::service(double now) {
    now_ = now;
    if (!started_) return;
    RedisClient::Result r;
    while (redis_.take(r)) {
        auto it = waiting_.find(r.tag);
        if (it == waiting_.end()) continue;
        // The callback is moved out and its entry erased before the call, because it may submit
        // another batch, and an insertion into waiting_ can invalidate the iterator.
        Done done = std::move(it->second);
        waiting_.erase(it);
        done(r);
    }
    if (!withdrawn_) {
        watchLink();
        expireLeases();
        if (!redis_.up()) {
            // Everything goes again when Redis is back, and claims not renewed run out by
            // themselves: nothing piles up meanwhile.
            dirty_.clear();
            released_.clear();
        } else {
            // Three paces, with the default options: a renewal is due after 1 s, room or claim
            // changes wait 0.02 s since the last publication, and a change of load alone waits 0.1
            // s. While writing_ is set nothing is sent, so publications never overlap and changes
            // gather for the next one.
            bool renew = now_ >= lastRenew_ + o_.renewSeconds;
            bool changes = republish_ || claimsDue_ || !dirty_.empty() || !released_.empty();
            bool loadOnly = !changes && load() != publishedLoad_ && now_ >= lastPublish_ + kLoadSeconds;
            if (!writing_ && (renew || loadOnly || (changes && now_ >= lastPublish_ + o_.publishSeconds)))
                publish(renew);
            if (!polling_ && !fetching_ && now_ >= nextPoll_) poll();
        }
    }
    deliverAnswers();
}

void RoomRegistry::watchLink() {
    bool up = redis_.up();
    // Comparing the count of connections, not just up or down, also catches a link that dropped
    // and came back between two calls.
    if (up && redis_.ups() != seenUps_) {
        bool again = seenUps_ > 0 || saidDown_;
        seenUps_ = redis_.ups();
        saidDown_ = false;
        if (again)
            say("registry " + redis_.address().text() + " reachable again: publishing the " +
                std::to_string(local_.size()) + " rooms here again");
        // Redis may have lost everything (a restart): the rooms, the lease and the claims go again.
        republish_ = true;
        // Makes the renewal due at once, so the next publication also retries names that are in
        // conflict.
        lastRenew_ = -1e9;
        for (auto& [name, l] : local_)
            l.claimed = false;
        claimsDue_ = true;
    }
    // Said once per outage. Before the first connection the link counts as down only when there is
    // a real problem to report, not while the first attempt is still pending.
    if (!up && !saidDown_ && (wasUp_ || redis_.ups() == 0)) {
        std::string why = redis_.problem();
        if (wasUp_ || why != "not connected yet") {
            say("registry " + redis_.address().text() + " unreachable (" + why +
                "): the rooms here keep running, new rooms are made here, and the other servers' "
                "rooms leave the lists as their leases end");
            saidDown_ = true;
        }
    }
    wasUp_ = up;
}

// Empty when the room is gone, its name is held elsewhere or its region code is unknown. publish()
// takes empty as a removal, so a conflict takes a room off the list without closing it.
std::string RoomRegistry::entryOf(const RoomName& room) const {
    auto local = local_.find(room);
    if (local == local_.end() || local->second.conflict) return {};
    std::optional<net::Region> region = net::regionFromCode(room.region);
    const net::ServerRoom* r = region ? server_.findRoom(room.gameVersion, *region, room.name) : nullptr;
    return r ? encodeRoomEntry(r->info()) : std::string();
}

// Builds one batch: a transaction with rooms, log and lease, then the scripts for renewals,
// releases and claims. The callback reads the replies by position, so the order of the commands
// here and the steps of `at` there must change together.
void RoomRegistry::publish(bool renew) {
    const std::string rooms = key("rooms:") + id_, log = key("log:") + id_, lease = serverKey(id_);
    const bool full = std::exchange(republish_, false);
    RedisCommand hset{"HSET", rooms}, hdel{"HDEL", rooms}, xadd{"XADD", log, "MAXLEN", "~", "4096", ""};
    if (full) {
        for (const auto& [name, l] : local_) {
            std::string entry = entryOf(name);
            if (entry.empty()) continue;
            hset.push_back(encodeRoomName(name));
            hset.push_back(std::move(entry));
        }
        // Marks the point where the log starts over, as its old entries are deleted in the same
        // transaction.
        xadd.insert(xadd.end(), {"reset", "1"});
    } else {
        for (const RoomName& name : dirty_) {
            std::string field = encodeRoomName(name), entry = entryOf(name);
            (entry.empty() ? hdel : hset).push_back(field);
            if (!entry.empty()) hset.push_back(entry);
            xadd.push_back(std::move(field));
            xadd.push_back(std::move(entry)); // empty: the room is gone
        }
    }
    const bool logged = full || !dirty_.empty();
    dirty_.clear();
    // Slot 5 is the entry id left blank above. Using the change number makes ids rise with each
    // logged batch, as Redis demands: change 7 becomes "7-1". A batch with only load or renewal
    // leaves seq_ alone.
    if (logged) xadd[5] = std::to_string(++seq_) + "-1";

    // The rooms, the log and the lease change together; EXISTS first says whether the lease had
    // lapsed before this batch, in which case the others dropped this server and all goes again.
    std::vector<RedisCommand> b;
    b.push_back({"MULTI"});
    b.push_back({"EXISTS", lease});
    if (full) b.push_back({"DEL", rooms, log});
    // A size of 2 is just the command and its key. Sent without fields it would be an error, and
    // Redis would then discard the whole transaction.
    if (hset.size() > 2) b.push_back(std::move(hset));
    if (hdel.size() > 2) b.push_back(std::move(hdel));
    if (logged) b.push_back(std::move(xadd));
    publishedLoad_ = load();
    b.push_back({"HSET", lease, "address", o_.publicAddress, "load", std::to_string(publishedLoad_), "seq",
                 std::to_string(seq_)});
    // Every publication extends these three keys, but the claims are extended only when renew is
    // set.
    for (const std::string& k : {lease, rooms, log})
        b.push_back({"PEXPIRE", k, leaseMs()});
    b.push_back({"SADD", key("servers"), id_});
    b.push_back({"EXEC"});
    const size_t exec = b.size() - 1;

    std::vector<RoomName> renewed, claims;
    if (renew) {
        // One script call renews all held claims. Keys and values are filled in the same order as
        // renewed, because the script answers with positions: 2 means renewed[1].
        RedisCommand keys, values{leaseMs()};
        for (const auto& [name, l] : local_) {
            if (!l.claimed) continue;
            renewed.push_back(name);
            keys.push_back(l.claimKey);
            values.push_back(l.claim);
        }
        if (!renewed.empty()) {
            RedisCommand eval{"EVAL", kRenewClaimsScript, std::to_string(keys.size())};
            eval.insert(eval.end(), keys.begin(), keys.end());
            eval.insert(eval.end(), values.begin(), values.end());
            b.push_back(std::move(eval));
        }
    }
    // Claims let go first: a room made again under its name claims it after.
    for (const auto& [k, v] : released_)
        b.push_back({"EVAL", kReleaseScript, "1", k, v});
    const size_t releases = released_.size();
    released_.clear();
    // Names not held yet (new rooms, rooms made while Redis was away, claims lost); a name another
    // server holds is tried again at each renewal.
    for (const auto& [name, l] : local_) {
        // A room in conflict waits for a renewal, so a name held elsewhere is not asked for with
        // every small change.
        if (l.claimed || (l.conflict && !renew)) continue;
        claims.push_back(name);
        Claim c;
        // The room's existing order is passed on so that the script does not draw a new one: the
        // reply is compared with the whole claim, order included.
        decodeClaim(l.claim, c);
        b.push_back({"EVAL", kClaimScript, "2", l.claimKey, key("order"), key("server:"), id_,
                     claimBody(c.creationId, c.userId), leaseMs(), std::to_string(c.order)});
    }
    claimsDue_ = false;

    writing_ = true;
    lastPublish_ = now_;
    if (renew) lastRenew_ = now_;
    // The names are captured by value and looked up again in the callback, since rooms may have
    // come or gone before the reply arrives.
    bool sent = submit(std::move(b), [this, full, exec, releases, renewed, claims](const RedisClient::Result& r) {
        writing_ = false;
        // Without a transaction result nothing is known to have been applied, and dirty_ is
        // already empty, so only a full publication can make up for it.
        if (!r.ok || r.replies.size() <= exec || !r.replies[exec].isArray() || r.replies[exec].elements.empty()) {
            republish_ = true;
            return;
        }
        ++stats_.publications;
        const RedisReply& existed = r.replies[exec].elements[0];
        if (!full && existed.isInteger() && existed.integer == 0) {
            say("registry: the lease of this server had run out; publishing every room here again");
            republish_ = true;
        }
        size_t at = exec + 1;
        if (!renewed.empty() && at < r.replies.size()) {
            for (const RedisReply& lost : r.replies[at++].elements)
                if (lost.isInteger() && lost.integer >= 1 && size_t(lost.integer) <= renewed.size()) {
                    auto l = local_.find(renewed[size_t(lost.integer) - 1]);
                    if (l != local_.end()) l->second.claimed = false;
                    claimsDue_ = true;
                }
        }
        // Replies to releases are not needed, but they must be stepped over to reach those of the
        // claims.
        at += releases;
        for (const RoomName& name : claims) {
            if (at >= r.replies.size()) break;
            const RedisReply& got = r.replies[at++];
            auto l = local_.find(name);
            if (l == local_.end() || !got.isArray() || got.elements.size() != 2) continue;
            Local& room = l->second;
            // The value decides, not the script's 0 or 1: this server's own claim, still standing,
            // comes back with 0 and yet is held.
            room.claimed = got.elements[1].str == room.claim;
            // Claimed without conflict, or unclaimed with conflict, means the listing already
            // fits. When both flags are equal the outcome has flipped, so conflict is updated and
            // the room goes out again.
            if (room.claimed != room.conflict) continue; // listed as it was
            room.conflict = !room.claimed;
            dirty_.insert(name); // published now, or taken out
            Claim holder;
            if (room.conflict && decodeClaim(got.elements[1].str, holder))
                say("registry: room '" + net::printable(name.name) + "' is also on server " + holder.owner +
                    ", which holds its name: the one here is not listed");
        }
    });
    if (!sent) {
        // The callback will not run for a refused batch, so writing_ must be cleared here or
        // nothing would be published again.
        writing_ = false;
        republish_ = true;
        publishedLoad_ = -1;
    }
}

// The claim is fixed when the room is first seen; later changes only mark its entry, and repeats
// before the next publication merge into one.
void RoomRegistry::roomChanged(const net::ServerRoom& room) {
    if (withdrawn_) return;
    RoomName name{room.gameVersion(), room.region(), room.name()};
    dirty_.insert(name);
    auto [it, fresh] = local_.try_emplace(name);
    if (!fresh) return;
    Local& l = it->second;
    l.claimKey = claimKeyOf(name);
    l.claim = encodeClaim(Claim{id_, room.order, room.creationId, room.creator});
    // Made again by the same create: the claim a room gone before left to be let go is this one's.
    std::erase_if(released_, [&](const auto& r) { return r.first == l.claimKey && r.second == l.claim; });
    lastOrder_ = std::max(lastOrder_, room.order);
    claimsDue_ = true;
}

void RoomRegistry::roomRemoved(const net::ServerRoom& room) {
    if (withdrawn_) return;
    RoomName name{room.gameVersion(), room.region(), room.name()};
    // With the room gone from local_, entryOf() gives nothing for this name, and the next
    // publication removes it.
    dirty_.insert(name);
    auto it = local_.find(name);
    if (it == local_.end()) return;
    // Let go whether or not the claim was confirmed: only a claim holding exactly this value goes.
    released_.emplace_back(it->second.claimKey, it->second.claim);
    local_.erase(it);
}

bool RoomRegistry::withdraw(double seconds) {
    if (!started_ || withdrawn_) return true;
    // Set before anything is sent, so that service() and the room events cannot put the rooms
    // back. Any later call returns true at once.
    withdrawn_ = true;
    if (!redis_.up()) {
        say("registry unreachable: the rooms here leave the other servers' lists when the lease ends");
        return false;
    }
    std::vector<RedisCommand> b{{"MULTI"},
                                {"DEL", key("rooms:") + id_, key("log:") + id_, serverKey(id_)},
                                {"SREM", key("servers"), id_},
                                {"EXEC"}};
    for (const auto& [name, l] : local_)
        if (l.claimed) b.push_back({"EVAL", kReleaseScript, "1", l.claimKey, l.claim});
    bool done = submit(std::move(b), [](const RedisClient::Result&) {}) && redis_.drain(seconds);
    say(done ? "registry: the rooms here are withdrawn" : "registry: Redis did not confirm the withdrawal");
    return done;
}

} // namespace brix::registry
