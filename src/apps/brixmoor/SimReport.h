// The result of a `brixmoor sim` run as one JSON object, built in sections that keep their
// insertion order (the runner fills the header, "room", "clients", "steps" and "errors"; its
// other stages add their own sections). Also the typed room values in JSON form.
#pragma once

#include "platform/core/Value.h"

#include <nlohmann/json.hpp>

#include <string>

namespace brix::app {

class SimReport {
public:
    using Json = nlohmann::ordered_json;

    // Sets (or replaces) a top-level field, keeping the order fields were first set in.
    void set(const std::string& key, Json value) { doc_[key] = std::move(value); }
    Json& section(const std::string& key) { return doc_[key]; }
    const Json& json() const { return doc_; }
    // The object as text; bytes that are not UTF-8 (user text) are replaced, never fatal.
    std::string dump(int indent = 2) const;

    // A room or player property: numbers as numbers, text as text, anything else as its readable form.
    static Json valueJson(const Value& v);

private:
    Json doc_ = Json::object();
};

} // namespace brix::app
