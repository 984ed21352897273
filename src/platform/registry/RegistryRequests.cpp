// The room server's requests: where a new room goes (a claim on its name, for the least loaded live
// server), the tickets that send a client to another server, and the redemption of the tickets
// that arrive here. Every answer is queued and given at the end of a service step.
#include "platform/net/NetLimits.h"
#include "platform/net/RoomServer.h"
#include "platform/net/SecureRandom.h"
#include "platform/registry/RegistryScripts.h"
#include "platform/registry/RoomRegistry.h"

#include <algorithm>

namespace brix::registry {
namespace {

// A server whose lease ends sooner than this is not sent new rooms.
constexpr double kLeaseMargin = 0.5;

net::ClusterPlacement failedPlacement(std::string reason) {
    net::ClusterPlacement p;
    p.kind = net::ClusterPlacement::Kind::Failed;
    p.reason = std::move(reason);
    return p;
}

} // namespace

std::string RoomRegistry::leastLoaded() const {
    // Ties stay here (no redirect), else go to the lowest id, so every server picks alike.
    std::string best = id_;
    long long bestLoad = load();
    for (const auto& [id, s] : servers_) {
        if (!s.synced || s.leaseEnd < now_ + kLeaseMargin) continue;
        long long l = s.load + s.placed;
        if (l < bestLoad || (l == bestLoad && best != id_ && id < best)) {
            best = id;
            bestLoad = l;
        }
    }
    return best;
}

void RoomRegistry::answerPlaced(uint64_t request, net::ClusterPlacement p) {
    Answer a{Answer::Kind::Placed, request, std::move(p), {}, std::nullopt};
    answers_.push_back(std::move(a));
}

void RoomRegistry::answerRouted(uint64_t request, net::ClusterRoute r) {
    Answer a{Answer::Kind::Routed, request, {}, std::move(r), std::nullopt};
    answers_.push_back(std::move(a));
}

void RoomRegistry::deliverAnswers() {
    // Answers are given after the step's own work, and an answer may lead to new requests.
    std::vector<Answer> now = std::exchange(answers_, {});
    for (const Answer& a : now) {
        switch (a.kind) {
        case Answer::Kind::Placed:
            server_.placed(a.request, a.placement);
            break;
        case Answer::Kind::Routed:
            server_.routed(a.request, a.route);
            break;
        case Answer::Kind::Ticket:
            server_.ticketRedeemed(a.request, a.ticket);
            break;
        }
    }
}

void RoomRegistry::placeRoom(uint64_t request, const std::string& userId, const std::string& gameVersion,
                             uint8_t region, const std::string& name, const std::string& creationId) {
    if (withdrawn_ || !redis_.up()) {
        // Alone: the room is made here, and its name claimed when Redis is back.
        net::ClusterPlacement p;
        p.kind = net::ClusterPlacement::Kind::Here;
        p.order = ++lastOrder_;
        return answerPlaced(request, std::move(p));
    }
    std::string target = leastLoaded();
    net::ClusterTicket wanted{userId, gameVersion, region, name, true, creationId, 0};
    RoomName room{gameVersion, region, name};
    std::string ms = std::to_string(long(o_.ticketSeconds * 1000));
    bool sent = submit({{"EVAL", kClaimScript, "2", claimKeyOf(room), key("order"), key("server:"), target,
                         claimBody(creationId, userId), ms, ""}},
                       [this, request, wanted](const RedisClient::Result& r) { claimed(request, r, wanted); });
    if (!sent) answerPlaced(request, failedPlacement("the room registry is busy; try again"));
}

void RoomRegistry::claimed(uint64_t request, const RedisClient::Result& r, const net::ClusterTicket& wanted) {
    const RedisReply* got = r.ok && r.replies.size() == 1 ? &r.replies[0] : nullptr;
    if (!got || !got->isArray() || got->elements.size() != 2 || !got->elements[0].isInteger())
        return answerPlaced(request, failedPlacement("the room registry did not answer; try again"));
    Claim c;
    bool ours = got->elements[0].integer == 1;
    bool readable = decodeClaim(got->elements[1].str, c);
    // Held already, for this very create (a repeat of it): it goes where the first went.
    bool repeat = readable && !ours && !wanted.creationId.empty() && c.creationId == wanted.creationId &&
                  c.userId == wanted.userId;
    if (!readable || (!ours && !repeat)) {
        net::ClusterPlacement p;
        p.kind = net::ClusterPlacement::Kind::Taken;
        return answerPlaced(request, std::move(p));
    }
    lastOrder_ = std::max(lastOrder_, c.order);
    if (c.owner == id_) {
        net::ClusterPlacement p;
        p.kind = net::ClusterPlacement::Kind::Here;
        p.order = c.order;
        return answerPlaced(request, std::move(p));
    }
    net::ClusterTicket grant = wanted;
    grant.order = c.order;
    makeTicket(request, c.owner, grant, true);
}

void RoomRegistry::makeTicket(uint64_t request, const std::string& server, const net::ClusterTicket& grant,
                               bool create) {
    auto fail = [this, request, create](std::string reason) {
        if (create) return answerPlaced(request, failedPlacement(std::move(reason)));
        answerRouted(request, net::ClusterRoute{false, {}, {}, net::ErrorCode::Unavailable, std::move(reason)});
    };
    auto s = servers_.find(server);
    if (s == servers_.end()) return fail("the room's server has left; try again");
    std::string ticket = net::secureRandomHex(net::kTicketRandomBytes);
    std::string address = s->second.address;
    if (create) ++s->second.placed;
    bool sent = submit({{"SET", key("ticket:") + ticket, encodeTicket(server, grant), "PX",
                         std::to_string(long(o_.ticketSeconds * 1000)), "NX"}},
                       [this, request, create, ticket, address, fail](const RedisClient::Result& r) {
                           bool stored = r.ok && r.replies.size() == 1 &&
                                         r.replies[0].type == RedisReply::Type::Status;
                           if (!stored) return fail("the room registry did not answer; try again");
                           if (!create) return answerRouted(request, net::ClusterRoute{true, address, ticket, {}, {}});
                           net::ClusterPlacement p;
                           p.kind = net::ClusterPlacement::Kind::There;
                           p.address = address;
                           p.ticket = ticket;
                           answerPlaced(request, std::move(p));
                       });
    if (!sent) fail("the room registry is busy; try again");
}

void RoomRegistry::routeJoin(uint64_t request, const std::string& userId, const std::string& gameVersion,
                             uint8_t region, const std::string& name) {
    const RemoteRoom* room = nullptr;
    if (auto p = rooms_.find(Partition(gameVersion, region)); p != rooms_.end())
        if (auto it = p->second.find(name); it != p->second.end()) room = &it->second;
    if (!room)
        return answerRouted(request, net::ClusterRoute{false, {}, {}, net::ErrorCode::RoomNotFound,
                                                       "room '" + name + "' not found"});
    if (!redis_.up())
        return answerRouted(request, net::ClusterRoute{false, {}, {}, net::ErrorCode::Unavailable,
                                                       "the server of room '" + name + "' cannot be reached now"});
    makeTicket(request, room->server, net::ClusterTicket{userId, gameVersion, region, name, false, {}, 0},
                false);
}

void RoomRegistry::redeemTicket(uint64_t request, const std::string& ticket) {
    auto answer = [this, request](std::optional<net::ClusterTicket> t) {
        answers_.push_back(Answer{Answer::Kind::Ticket, request, {}, {}, std::move(t)});
    };
    // Only what a ticket can look like is looked up; it is taken from Redis as it is read.
    if (!isHex(ticket, net::kMaxTicketBytes) || !redis_.up()) return answer(std::nullopt);
    bool sent = submit({{"GETDEL", key("ticket:") + ticket}}, [this, answer](const RedisClient::Result& r) {
        std::string server;
        net::ClusterTicket t;
        if (r.ok && r.replies.size() == 1 && r.replies[0].isString() && decodeTicket(r.replies[0].str, server, t) &&
            server == id_)
            return answer(t);
        answer(std::nullopt);
    });
    if (!sent) answer(std::nullopt);
}

} // namespace brix::registry
