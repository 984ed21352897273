// The device's settings store: a persistent table from string keys to int, float or string values.
// One store per client program (one profile). Every write is durable and atomic when it returns,
// unless it is made inside a batch: then it is read back at once, and the batch's writes are
// committed together when the batch ends, durable when that returns and atomic as a whole (after a
// crash the file holds all of them or none). A read asks for a type: a missing key, or a key stored
// with another type, yields the default.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

enum class PrefType { Int, Float, String };

// Receives the store's error texts (a failed write, a damaged file moved aside, a fallback to memory).
// The engine routes them to the client program's log as errors.
using PrefsErrorSink = std::function<void(const std::string&)>;

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    virtual bool hasKey(std::string_view key) const = 0;
    virtual std::optional<PrefType> typeOf(std::string_view key) const = 0;
    virtual int getInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual float getFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string getString(std::string_view key, std::string_view defaultValue = {}) const = 0;

    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;

    // Every stored key, sorted; for tools and tests.
    virtual std::vector<std::string> keys() const = 0;

    // Batches nest; the writes of all of them are committed when the outermost one ends. A store
    // that keeps nothing on disk has nothing to group.
    virtual void beginBatch() {}
    virtual void endBatch() {}

    // A batch for the life of a scope.
    class Batch {
    public:
        explicit Batch(PrefsStore& store) : store_(store) { store_.beginBatch(); }
        ~Batch() { store_.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PrefsStore& store_;
    };
};

} // namespace brix
