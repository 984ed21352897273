/*
 * Turns each +1 into a conditional write built from the client's current copy of the table. add
 * and addLocal note the key and then call send; when a write is refused, onRefused looks the key
 * up in those notes and calls send again, which reads the table afresh.
 */
#include "match/TeamScoreIncrement.h"

namespace brix::match {

bool TeamScoreIncrement::add(net::RoomClient& c, std::string_view key) {
    std::string k(key);
    // Noted before sending, so a later refusal can be matched to this key; keys are not removed
    // afterwards.
    keys_.insert(k);
    return send(c, k, false);
}

bool TeamScoreIncrement::addLocal(net::RoomClient& c, std::string_view key) {
    std::string k(key);
    localKeys_.insert(k);
    return send(c, k, true);
}

bool TeamScoreIncrement::send(net::RoomClient& c, const std::string& key, bool localTable) {
    const net::ClientRoom* room = c.room();
    if (!room) return false;
    const net::PropertyTable& table = localTable ? c.localPlayerProperties() : room->properties();
    const Value* current = net::findProperty(table, key);
    const int32_t* score = current ? current->get<int32_t>() : nullptr;
    // The condition names the value exactly as the table holds it (absent = Null), so a key of
    // an unexpected type is overwritten once instead of being refused for ever.
    net::PropertyTable expected{{key, current ? *current : Value()}};
    // With 4 in the table this writes 5 if it still holds 4; if another client made it 5 first,
    // the resend writes 6 if it still holds 5. A missing or non-int32_t value counts as 0, so 1 is
    // written.
    net::PropertyTable next{{key, Value(int32_t((score ? *score : 0) + 1))}};
    ++attempts_;
    return localTable ? c.setLocalPlayerProperties(next, expected) : c.setRoomProperties(next, expected);
}

int TeamScoreIncrement::onRefused(net::RoomClient& c, net::ErrorCode code,
                                  const std::vector<std::string>& keys, Log& log, bool localTable) {
    const auto& mine = localTable ? localKeys_ : keys_;
    int resent = 0;
    for (const std::string& k : keys) {
        if (!mine.count(k)) continue;
        if (code != net::ErrorCode::ConditionFailed) {
            log.error((localTable ? "Player count increment of '" : "Team score increment of '") + k +
                      "' refused: " + net::errorCodeName(code));
            continue;
        }
        if (send(c, k, localTable)) ++resent;
    }
    return resent;
}

} // namespace brix::match
