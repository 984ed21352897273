// The game's wrapper over the settings store: every key passed through it is stored under the
// game's identifier immediately followed by the key ("BRIXMOOR v2" + "XP"). A read with a
// default other than the sentinel -1000 also writes that default on the first read. Class-wide
// operations only; each takes the client program's store.
#pragma once

#include "platform/prefs/PrefsStore.h"

#include <string>
#include <string_view>

namespace brix {

class m_PrefsHandler {
public:
    static constexpr const char* UniqueGameID = "BRIXMOOR v2";
    static constexpr int NoDefault = -1000;

    static std::string key(std::string_view name) { return std::string(UniqueGameID) + std::string(name); }

    static void SetInt(PrefsStore& s, std::string_view name, int value) { s.setInt(key(name), value); }
    static void SetFloat(PrefsStore& s, std::string_view name, float value) { s.setFloat(key(name), value); }
    static void SetString(PrefsStore& s, std::string_view name, std::string_view value) {
        s.setString(key(name), value);
    }
    static void SetBool(PrefsStore& s, std::string_view name, bool value) {
        s.setInt(key(name), value ? 1 : 0);
    }

    static int GetInt(PrefsStore& s, std::string_view name, int defaultValue = NoDefault);
    static float GetFloat(PrefsStore& s, std::string_view name,
                          float defaultValue = static_cast<float>(NoDefault));
    static bool GetBool(PrefsStore& s, std::string_view name, int defaultValue = NoDefault);
    static std::string GetString(PrefsStore& s, std::string_view name, std::string_view defaultValue = {});

    static bool HasKey(PrefsStore& s, std::string_view name) { return s.hasKey(key(name)); }
    static void RemoveKey(PrefsStore& s, std::string_view name) { s.deleteKey(key(name)); }
    // Erases the entire store, prefixed keys or not.
    static void DeleteAll(PrefsStore& s) { s.deleteAll(); }

    // Read, add, store: the career counters ("Kills", "XP", ...) change this way.
    static int AddInt(PrefsStore& s, std::string_view name, int delta) {
        int v = GetInt(s, name) + delta;
        SetInt(s, name, v);
        return v;
    }
};

} // namespace brix
