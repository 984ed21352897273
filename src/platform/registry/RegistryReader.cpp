// Reading the other servers: the index of live servers with their leases, then what changed in
// their rooms (their log from the last change read, or the whole set when that is gone). What is
// read is outside input: a server, room or entry that does not decode is left out.
#include "platform/net/RoomServer.h"
#include "platform/net/ServerDirectory.h"
#include "platform/registry/RegistryScripts.h"
#include "platform/registry/RoomRegistry.h"

#include <algorithm>
#include <charconv>

namespace brix::registry {
namespace {

constexpr size_t kMaxServers = 4096;
constexpr size_t kMaxRoomsPerServer = 65536;
constexpr size_t kMaxRemoteRooms = 1u << 20;
constexpr size_t kServersPerFetch = 64;
constexpr const char* kLogEntriesPerRead = "256";

// Unsigned parsing with no leniency: "42" gives 42, while an empty text, "-1", "42a" or a number
// above 64 bits gives false. `out` may already be written when false comes back for trailing
// characters, so callers use it only after true.
bool number(std::string_view s, uint64_t& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

// The pointer leads into rooms_, so use it before the next poll, fetch or lease expiry can change
// the tables.
const net::RoomInfo* RoomRegistry::remoteRoom(std::string_view gameVersion, uint8_t region,
                                              std::string_view name) const {
    auto p = rooms_.find(Partition(std::string(gameVersion), region));
    if (p == rooms_.end()) return nullptr;
    auto r = p->second.find(name);
    return r == p->second.end() ? nullptr : &r->second.info;
}

// Appends to `out` without clearing it; the pointers are bound to rooms_ just as in remoteRoom.
void RoomRegistry::remoteRooms(std::string_view gameVersion, uint8_t region,
                               std::vector<const net::RoomInfo*>& out) const {
    auto p = rooms_.find(Partition(std::string(gameVersion), region));
    if (p == rooms_.end()) return;
    for (const auto& [name, room] : p->second)
        out.push_back(&room.info);
}

// The next poll time moves on even when submit refuses the batch, so a link that is down is asked
// again at the usual pace and not on every step.
void RoomRegistry::poll() {
    double sentAt = now_;
    nextPoll_ = now_ + o_.pollSeconds;
    polling_ = submit({{"EVAL", kPollScript, "1", key("servers"), key("server:")}},
                      [this, sentAt](const RedisClient::Result& r) { polled(r, sentAt); });
}

// The reply is one flat array with five elements per server: id, milliseconds left on the lease,
// change number, address, load. A lease of 5000 ms asked for at 100.0 ends at 105.0, however late
// the answer comes. A failed poll changes no server; those already known stay until expireLeases
// drops them.
void RoomRegistry::polled(const RedisClient::Result& r, double sentAt) {
    polling_ = false;
    if (!r.ok || r.replies.size() != 1 || !r.replies[0].isArray()) return;
    ++stats_.polls;
    const std::vector<RedisReply>& a = r.replies[0].elements;
    std::set<std::string> live;
    for (size_t i = 0; i + 4 < a.size(); i += 5) {
        const std::string& id = a[i].str;
        uint64_t seq = 0, load = 0;
        std::string error;
        // Our own entry is skipped here too. A known server whose entry fails a check never
        // reaches `live`, so it is dropped below together with its rooms.
        if (!isHex(id, kServerIdChars) || id == id_ || !a[i + 1].isInteger() || !number(a[i + 2].str, seq) ||
            !number(a[i + 4].str, load) || !net::parseEndpoint(a[i + 3].str, error))
            continue; // a server that clients could not be sent to is left out
        auto it = servers_.find(id);
        if (it == servers_.end()) {
            if (servers_.size() >= kMaxServers) continue;
            it = servers_.emplace(id, Remote{}).first;
            say("registry: server " + id + " at " + net::printable(a[i + 3].str) + " shares the lobby");
        }
        Remote& s = it->second;
        s.address = a[i + 3].str;
        // Capped at 2^30 so that leastLoaded can add `placed` to it without overflow, whatever
        // number was stored.
        s.load = static_cast<long long>(std::min<uint64_t>(load, 1u << 30));
        // makeTicket counts here the rooms sent to this server since the last poll; the load just
        // read replaces that estimate.
        s.placed = 0;
        // `latest` is the change number the index reports, `seq` the last one applied here; fetch
        // reads a synced server only while `latest` is ahead.
        s.latest = seq;
        // The lease as Redis counts it, from when the question was asked: never later than its end.
        s.leaseEnd = sentAt + double(a[i + 1].integer) / 1000.0;
        live.insert(id);
    }
    // The ids are collected first because dropServer erases from servers_, which this loop is
    // still walking.
    std::vector<std::string> gone;
    for (const auto& [id, s] : servers_)
        if (!live.count(id)) gone.push_back(id);
    for (const std::string& id : gone) {
        say("registry: server " + id + " left the lobby");
        dropServer(id);
    }
    fetch();
}

// One fetch is in flight at a time, since a second would ask from the same `seq` and bring the
// same changes twice. `asked` records the servers in the order of their commands, which is all
// fetched has to match replies to servers.
void RoomRegistry::fetch() {
    if (fetching_) return;
    std::vector<RedisCommand> b;
    std::vector<std::pair<std::string, bool>> asked; // server, whole set
    for (const auto& [id, s] : servers_) {
        if (s.synced && s.latest <= s.seq) continue;
        if (!s.synced) {
            // The set and its change number at one moment.
            b.push_back({"MULTI"});
            b.push_back({"HGETALL", key("rooms:") + id});
            b.push_back({"HGET", serverKey(id), "seq"});
            b.push_back({"EXEC"});
        } else {
            // Log entries are numbered by change: with `seq` 41 the read starts at "42-0". A
            // longer backlog than one read returns is finished by the fetches that follow.
            b.push_back({"XRANGE", key("log:") + id, std::to_string(s.seq + 1) + "-0", "+", "COUNT",
                         kLogEntriesPerRead});
        }
        asked.emplace_back(id, !s.synced);
        if (asked.size() >= kServersPerFetch) break;
    }
    if (asked.empty()) return;
    fetching_ = submit(std::move(b), [this, asked](const RedisClient::Result& r) { fetched(r, asked); });
}

void RoomRegistry::fetched(const RedisClient::Result& r, const std::vector<std::pair<std::string, bool>>& asked) {
    fetching_ = false;
    if (!r.ok) return;
    ++stats_.fetches;
    bool progress = false;
    size_t at = 0;
    for (const auto& [id, whole] : asked) {
        // A whole set takes four replies (MULTI, two queued commands, EXEC) and only EXEC's
        // carries data; a log read takes one.
        size_t replies = whole ? 4 : 1;
        if (at + replies > r.replies.size()) break;
        const RedisReply& reply = r.replies[at + replies - 1];
        // Step past these replies before any `continue`, or every later server would be given
        // another server's data.
        at += replies;
        auto s = servers_.find(id);
        if (s == servers_.end()) continue;
        uint64_t before = s->second.seq;
        bool wasSynced = s->second.synced;
        if (whole) {
            uint64_t seq = 0;
            if (!reply.isArray() || reply.elements.size() != 2 || !reply.elements[0].isArray()) continue;
            // A missing change number comes back as nil, not a string, and counts as 0.
            if (reply.elements[1].isString() && !number(reply.elements[1].str, seq)) continue;
            applySnapshot(id, reply.elements[0], seq);
        } else if (!applyLog(id, reply)) {
            s->second.synced = false; // a gap, or it started over: the whole set next
        }
        // Only a server that moved counts. One whose reply was unusable leaves this false, so it
        // waits for the next poll instead of being asked again in a tight loop.
        progress = progress || s->second.seq != before || s->second.synced != wasSynced;
    }
    // More to read: on at once, without waiting for the next look at the index.
    if (progress) fetch();
}

// Brings the rooms held for `id` in line with the full set: entries are applied first, then rooms
// absent from the set are dropped. Both tables are changed in place, so a room that did not change
// causes no notice.
void RoomRegistry::applySnapshot(const std::string& id, const RedisReply& rooms, uint64_t seq) {
    std::set<RoomName> now;
    const std::vector<RedisReply>& e = rooms.elements;
    for (size_t i = 0; i + 1 < e.size(); i += 2) {
        RoomName name;
        if (!decodeRoomName(e[i].str, name)) continue;
        // Noted before the entry is decoded: a room already held whose new entry is unreadable
        // keeps its old info instead of vanishing.
        now.insert(name);
        applyEntry(id, e[i].str, e[i + 1].str);
    }
    Remote& s = servers_.at(id);
    std::vector<RoomName> gone;
    for (const RoomName& name : s.rooms)
        if (!now.count(name)) gone.push_back(name);
    for (const RoomName& name : gone)
        dropRoom(id, name);
    s.seq = seq;
    s.synced = true;
}

// Applies entries only in an unbroken run; false asks the caller for the whole set. Changes
// applied before a false stay, and the snapshot corrects them.
bool RoomRegistry::applyLog(const std::string& id, const RedisReply& entries) {
    Remote& s = servers_.at(id);
    if (!entries.isArray()) return false;
    // Nothing after the last change read, though the index says there is: the log lost it.
    if (entries.elements.empty()) return s.latest <= s.seq;
    for (const RedisReply& entry : entries.elements) {
        if (!entry.isArray() || entry.elements.size() != 2 || !entry.elements[1].isArray()) return false;
        const std::string& entryId = entry.elements[0].str;
        uint64_t n = 0;
        // With `seq` 41 an entry "42-0" is next, while "43-0" means 42 was lost.
        if (!number(std::string_view(entryId).substr(0, entryId.find('-')), n) || n != s.seq + 1) return false;
        const std::vector<RedisReply>& f = entry.elements[1].elements;
        for (size_t i = 0; i + 1 < f.size(); i += 2) {
            if (f[i].str == "reset") return false;
            applyEntry(id, f[i].str, f[i + 1].str);
        }
        // Moved only after all fields of the entry are applied, so `seq` never names a
        // half-applied change.
        s.seq = n;
    }
    return true;
}

// An empty entry means the room is gone.
void RoomRegistry::applyEntry(const std::string& id, std::string_view nameBytes, std::string_view entry) {
    RoomName name;
    if (!decodeRoomName(nameBytes, name)) return;
    if (entry.empty()) return dropRoom(id, name);
    net::RoomInfo info;
    if (!decodeRoomEntry(entry, name.name, info)) return;
    Remote& s = servers_.at(id);
    auto& partition = rooms_[Partition(name.gameVersion, name.region)];
    auto it = partition.find(name.name);
    if (it != partition.end() && it->second.server != id) return; // the room of that name on another server stands
    // Kept at the highest order seen, because placeRoom takes ++lastOrder_ for rooms made while
    // Redis is away.
    lastOrder_ = std::max(lastOrder_, info.order);
    if (it == partition.end()) {
        if (remoteCount_ >= kMaxRemoteRooms || s.rooms.size() >= kMaxRoomsPerServer) return;
        partition.emplace(name.name, RemoteRoom{std::move(info), id});
        ++remoteCount_;
        // The server's own set mirrors rooms_, so dropServer finds its rooms without a search; add
        // and remove in both together.
        s.rooms.insert(name);
    } else if (it->second.info == info) {
        return;
    } else {
        it->second.info = std::move(info);
    }
    server_.remoteRoomChanged(name.gameVersion, name.region, name.name);
}

// `name` must not refer into the server's `rooms` set: that element is erased first and the name
// is still needed for the lookup and the notice.
void RoomRegistry::dropRoom(const std::string& id, const RoomName& name) {
    auto s = servers_.find(id);
    if (s != servers_.end()) s->second.rooms.erase(name);
    auto p = rooms_.find(Partition(name.gameVersion, name.region));
    if (p == rooms_.end()) return;
    auto it = p->second.find(name.name);
    // A room of this name held for another server stays; only this server's set forgets it.
    if (it == p->second.end() || it->second.server != id) return;
    p->second.erase(it);
    --remoteCount_;
    if (p->second.empty()) rooms_.erase(p);
    server_.remoteRoomChanged(name.gameVersion, name.region, name.name);
}

// Works on a copy of the names, since dropRoom erases from the set. The server entry goes last,
// while dropRoom can still find it.
void RoomRegistry::dropServer(const std::string& id) {
    auto s = servers_.find(id);
    if (s == servers_.end()) return;
    std::vector<RoomName> rooms(s->second.rooms.begin(), s->second.rooms.end());
    for (const RoomName& name : rooms)
        dropRoom(id, name);
    servers_.erase(id);
}

// Runs on the local clock alone, so servers leave on time even when Redis no longer answers polls.
void RoomRegistry::expireLeases() {
    std::vector<std::string> ended;
    for (const auto& [id, s] : servers_)
        if (s.leaseEnd <= now_) ended.push_back(id);
    for (const std::string& id : ended) {
        say("registry: the lease of server " + id + " ran out: its rooms leave the lists");
        dropServer(id);
    }
}

} // namespace brix::registry
