/*
 * Packs callback records into a single Value and unpacks them again. Fixed fields come first and
 * any keys fill the rest of the array, so no key count is stored. Decoding checks size, types and
 * code range, and yields either a whole record or nullopt, never a partial one.
 */
#include "platform/net/NetCallbacks.h"

#include <algorithm>

namespace brix::net {
namespace {

// The wire of a named message: a flat array of the fields in the order written below.
void putKeys(Value::Array& a, const std::vector<std::string>& keys) {
    for (const std::string& k : keys)
        a.emplace_back(k);
}

// Finding no elements past `from` is a success with no keys. On a non-string it returns false with
// earlier keys already added, so the caller must drop the record.
bool takeKeys(const Value::Array& a, size_t from, std::vector<std::string>& keys) {
    for (size_t i = from; i < a.size(); ++i) {
        const std::string* k = a[i].get<std::string>();
        if (!k) return false;
        keys.push_back(*k);
    }
    return true;
}

// Rejects a missing index, a value that is not an int32 and a number outside the enum: 23 gives
// Unavailable, 24 gives nullopt.
std::optional<ErrorCode> codeAt(const Value::Array& a, size_t i) {
    const int32_t* c = i < a.size() ? a[i].get<int32_t>() : nullptr;
    if (!c || *c < 0 || *c >= kErrorCodeCount) return std::nullopt;
    return static_cast<ErrorCode>(*c);
}

} // namespace

Value RequestFailure::toMessage() const {
    // The code is widened to int32 because codeAt reads exactly that type. RoomFull with reason
    // "full" becomes [10, "full"].
    return Value(Value::Array{Value(static_cast<int32_t>(code)), Value(reason)});
}

std::optional<RequestFailure> RequestFailure::fromMessage(const Value& v) {
    const Value::Array* a = v.get<Value::Array>();
    if (!a || a->size() != 2) return std::nullopt;
    std::optional<ErrorCode> code = codeAt(*a, 0);
    const std::string* reason = (*a)[1].get<std::string>();
    if (!code || !reason) return std::nullopt;
    return RequestFailure{*code, *reason};
}

bool PropertiesUpdate::has(std::string_view key) const {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

Value PropertiesUpdate::toMessage() const {
    Value::Array a{Value(player)};
    putKeys(a, keys);
    return Value(std::move(a));
}

std::optional<PropertiesUpdate> PropertiesUpdate::fromMessage(const Value& v) {
    const Value::Array* a = v.get<Value::Array>();
    // The emptiness test must come before element 0 is read. A lone player is valid and means no
    // keys.
    const PlayerRef* p = a && !a->empty() ? (*a)[0].get<PlayerRef>() : nullptr;
    if (!p) return std::nullopt;
    PropertiesUpdate u{*p, {}};
    if (!takeKeys(*a, 1, u.keys)) return std::nullopt;
    return u;
}

Value PropertyChangeFailure::toMessage() const {
    Value::Array a{Value(table), Value(static_cast<int32_t>(code)), Value(reason)};
    putKeys(a, keys);
    return Value(std::move(a));
}

std::optional<PropertyChangeFailure> PropertyChangeFailure::fromMessage(const Value& v) {
    const Value::Array* a = v.get<Value::Array>();
    // Three fixed fields are required before indexing; an array of exactly three has no keys.
    if (!a || a->size() < 3) return std::nullopt;
    const PlayerRef* table = (*a)[0].get<PlayerRef>();
    std::optional<ErrorCode> code = codeAt(*a, 1);
    const std::string* reason = (*a)[2].get<std::string>();
    if (!table || !code || !reason) return std::nullopt;
    PropertyChangeFailure f{*table, *code, *reason, {}};
    if (!takeKeys(*a, 3, f.keys)) return std::nullopt;
    return f;
}

} // namespace brix::net
