// MemoryPrefsStore: a settings store that lives only as long as the object. Unit tests and the
// multi-client harness give each client program one, so tests never touch the disk. Its semantics
// are those of SqlitePrefsStore (same typed table, same refusal of NaN), minus persistence.
#pragma once

#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTable.h"

namespace brix {

class MemoryPrefsStore final : public PrefsStore {
public:
    // `sink` receives the text of a refused write; without one it goes to stderr.
    explicit MemoryPrefsStore(PrefsErrorSink sink = {});

    bool hasKey(std::string_view key) const override { return table_.contains(key); }
    std::optional<PrefType> typeOf(std::string_view key) const override { return table_.typeOf(key); }
    int getInt(std::string_view key, int defaultValue = 0) const override {
        return table_.getInt(key, defaultValue);
    }
    float getFloat(std::string_view key, float defaultValue = 0.0f) const override {
        return table_.getFloat(key, defaultValue);
    }
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const override {
        return table_.getString(key, defaultValue);
    }

    void setInt(std::string_view key, int value) override { store(key, value); }
    void setFloat(std::string_view key, float value) override { store(key, value); }
    void setString(std::string_view key, std::string_view value) override { store(key, std::string(value)); }
    void deleteKey(std::string_view key) override { table_.erase(key); }
    void deleteAll() override { table_.clear(); }

    std::vector<std::string> keys() const override { return table_.keys(); }

private:
    void store(std::string_view key, PrefValue value);

    PrefsTable table_;
    PrefsErrorSink sink_;
};

} // namespace brix
