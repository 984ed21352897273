// Command-line flags of the brixmoor tool: "--name value" pairs after the command word, each
// checked for its type and range with a clear message on bad input.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brix::app {

class Args {
public:
    // Parses argv[first..]; `known` lists the flags that take a value, `switches` those that don't.
    Args(int argc, char** argv, int first, std::set<std::string> known, std::set<std::string> switches);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::vector<std::string>& positional() const { return positional_; }

    bool has(const std::string& flag) const { return values_.count(flag) > 0 || on_.count(flag) > 0; }
    std::optional<std::string> text(const std::string& flag) const;
    // An integer flag within [lo, hi]; records an error and returns the default otherwise.
    int64_t integer(const std::string& flag, int64_t def, int64_t lo, int64_t hi);
    double number(const std::string& flag, double def, double lo, double hi);

private:
    std::map<std::string, std::string> values_;
    std::set<std::string> on_;
    std::vector<std::string> positional_;
    std::string error_;
};

} // namespace brix::app
