/*
 * Looks up, compares and changes typed values in one ordered map. The getters, typeOf and holds
 * all go through find, whose null result stands for a missing key. Nothing here calls
 * unstorableReason: set stores whatever it is given, so a store has to check the value first.
 */
#include "platform/prefs/PrefsTable.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace brix {

// Infinities pass, and so does an empty string.
std::string unstorableReason(const PrefValue& v) {
    if (const float* f = std::get_if<float>(&v); f && std::isnan(*f)) return "the value is not a number";
    return {};
}

// The limit counts bytes: a key of 200 bytes shows its first 80, then "..." and "(200 bytes)".
std::string describeKey(std::string_view key) {
    constexpr size_t kShown = 80;
    if (key.size() <= kShown) return "\"" + std::string(key) + "\"";
    return "\"" + std::string(key.substr(0, kShown)) + "...\" (" + std::to_string(key.size()) + " bytes)";
}

// The pointer leads into the map: a later set of the same key changes the value behind it, and
// erase or clear leaves it dangling.
const PrefValue* PrefsTable::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::optional<PrefType> PrefsTable::typeOf(std::string_view key) const {
    const PrefValue* v = find(key);
    if (!v) return std::nullopt;
    return prefTypeOf(*v);
}

// Nothing is converted: a stored float 3.0 read here gives the default, not 3.
int PrefsTable::getInt(std::string_view key, int defaultValue) const {
    const PrefValue* v = find(key);
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : defaultValue;
}

float PrefsTable::getFloat(std::string_view key, float defaultValue) const {
    const PrefValue* v = find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string PrefsTable::getString(std::string_view key, std::string_view defaultValue) const {
    const PrefValue* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

bool PrefsTable::holds(std::string_view key, const PrefValue& v) const {
    const PrefValue* cur = find(key);
    // Must come before the float branch, where std::get would throw if the stored value had
    // another type.
    if (!cur || cur->index() != v.index()) return false;
    if (const float* f = std::get_if<float>(&v))
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(*cur));
    return *cur == v;
}

// Replacing a value may also change its type.
void PrefsTable::set(std::string_view key, PrefValue v) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(v));
    else
        it->second = std::move(v);
}

bool PrefsTable::erase(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

// The map's order makes the result sorted.
std::vector<std::string> PrefsTable::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [k, v] : values_)
        out.push_back(k);
    return out;
}

} // namespace brix
