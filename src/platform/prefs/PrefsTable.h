// PrefsTable: the typed key/value map behind every settings store. MemoryPrefsStore keeps its values
// here; SqlitePrefsStore keeps its read cache here (the game reads some keys every frame). It holds
// the type rules in one place: a read of another type than stored yields the caller's default.
#pragma once

#include "platform/prefs/PrefsStore.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brix {

// The alternatives are in PrefType order.
using PrefValue = std::variant<int, float, std::string>;

inline PrefType prefTypeOf(const PrefValue& v) {
    return static_cast<PrefType>(v.index());
}

// Why a value cannot be stored, or empty when it can. NaN is refused: the database has no
// representation for it (it would come back as a missing value), and both stores must agree.
std::string unstorableReason(const PrefValue& v);

// A key shortened for error texts (keys can be kilobytes long).
std::string describeKey(std::string_view key);

class PrefsTable {
public:
    const PrefValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    std::optional<PrefType> typeOf(std::string_view key) const;
    int getInt(std::string_view key, int defaultValue) const;
    float getFloat(std::string_view key, float defaultValue) const;
    std::string getString(std::string_view key, std::string_view defaultValue) const;

    // Whether `key` already holds exactly `v` (same type; floats compared bit for bit, so 0.0 and
    // -0.0 differ). Lets a store skip a write that would change nothing.
    bool holds(std::string_view key, const PrefValue& v) const;

    void set(std::string_view key, PrefValue v);
    bool erase(std::string_view key);
    void clear() { values_.clear(); }
    bool empty() const { return values_.empty(); }
    size_t size() const { return values_.size(); }
    std::vector<std::string> keys() const;

private:
    std::map<std::string, PrefValue, std::less<>> values_;
};

} // namespace brix
