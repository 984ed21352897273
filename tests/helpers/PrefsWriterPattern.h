// The write pattern of prefs_writer, shared with the crash test that kills it. Write number p
// (0-based, counted across runs) sets key p % kKeys to generation p / kKeys + 1, so after P writes
// the keys before P % kKeys hold generation P / kKeys + 1 and the rest P / kKeys (0: absent).
// Every value names its key and generation, so a value from the wrong write, or garbage, shows.
#pragma once

#include "platform/prefs/PrefsStore.h"

#include <string>

namespace brix::prefs_writer {

inline constexpr int kKeys = 12;

// Odd keys too: the crash must not care what a key looks like.
inline std::string keyName(int i) {
    return "k" + std::to_string(i) + (i % 4 == 3 ? "'); DROP TABLE prefs;--" : "");
}

inline PrefType typeOfKey(int i) {
    return static_cast<PrefType>(i % 3);
}

inline int intValue(int i, long gen) {
    return static_cast<int>(gen * 1000 + i);
}
inline float floatValue(int i, long gen) {
    return static_cast<float>(gen) + 0.25f * static_cast<float>(i % 4);
}
// Long enough to spill over several pages, with a length that changes per generation.
inline std::string stringValue(int i, long gen) {
    return "gen " + std::to_string(gen) + " key " + std::to_string(i) + " " +
           std::string(5000 + static_cast<size_t>((gen * 37 + i) % 1000),
                       static_cast<char>('a' + (gen + i) % 26));
}

inline long generationOf(long position, int i) {
    return position / kKeys + (i < position % kKeys ? 1 : 0);
}

inline void writeKey(PrefsStore& store, int i, long gen) {
    switch (typeOfKey(i)) {
    case PrefType::Int:
        store.setInt(keyName(i), intValue(i, gen));
        break;
    case PrefType::Float:
        store.setFloat(keyName(i), floatValue(i, gen));
        break;
    case PrefType::String:
        store.setString(keyName(i), stringValue(i, gen));
        break;
    }
}

// Whether key i holds exactly generation `gen` (0: the key is absent).
inline bool holdsGeneration(const PrefsStore& store, int i, long gen) {
    const std::string key = keyName(i);
    if (gen == 0) return !store.hasKey(key);
    if (store.typeOf(key) != typeOfKey(i)) return false;
    switch (typeOfKey(i)) {
    case PrefType::Int:
        return store.getInt(key) == intValue(i, gen);
    case PrefType::Float:
        return store.getFloat(key) == floatValue(i, gen);
    case PrefType::String:
        return store.getString(key) == stringValue(i, gen);
    }
    return false;
}

} // namespace brix::prefs_writer
