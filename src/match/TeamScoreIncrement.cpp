#include "match/TeamScoreIncrement.h"

namespace brix::match {

bool TeamScoreIncrement::add(net::RoomClient& c, std::string_view key) {
    std::string k(key);
    keys_.insert(k);
    return send(c, k);
}

bool TeamScoreIncrement::send(net::RoomClient& c, const std::string& key) {
    const net::ClientRoom* room = c.room();
    if (!room) return false;
    const Value* current = net::findProperty(room->properties(), key);
    const int32_t* score = current ? current->get<int32_t>() : nullptr;
    // The condition names the value exactly as the table holds it (absent = Null), so a key of
    // an unexpected type is overwritten once instead of being refused for ever.
    net::PropertyTable expected{{key, current ? *current : Value()}};
    ++attempts_;
    return c.setRoomProperties({{key, Value(int32_t((score ? *score : 0) + 1))}}, expected);
}

int TeamScoreIncrement::onRefused(net::RoomClient& c, net::ErrorCode code,
                                  const std::vector<std::string>& keys, Log& log) {
    int resent = 0;
    for (const std::string& k : keys) {
        if (!keys_.count(k)) continue;
        if (code != net::ErrorCode::ConditionFailed) {
            log.error("Team score increment of '" + k + "' refused: " + net::errorCodeName(code));
            continue;
        }
        if (send(c, k)) ++resent;
    }
    return resent;
}

} // namespace brix::match
