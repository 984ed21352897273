// Command-line flags of the brixmoor programs. Each command lists its flags once (name, value, what
// it sets, its default, and for numbers the accepted range); the list both parses the command
// line and prints the usage. Every value is checked when the command line is read, before
// anything runs: whole numbers and decimal numbers in plain decimal notation within their range,
// with the range named in the flag's own type in the message.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brix::app {

struct Flag {
    enum class Kind { Text, Switch, Whole, Decimal };
    std::string name;         // "--clients"
    std::string value;        // "N" (empty for a switch)
    std::string help;         // what it sets
    std::string shownDefault; // printed after "default: " (empty: nothing printed)
    Kind kind = Kind::Text;
    int64_t wholeLo = 0, wholeHi = 0;    // Whole: the range, both ends included
    double decimalLo = 0, decimalHi = 0; // Decimal: likewise

    static Flag text(std::string name, std::string value, std::string help, std::string shownDefault);
    static Flag toggle(std::string name, std::string help);
    static Flag whole(std::string name, std::string value, std::string help, int64_t lo, int64_t hi,
                      int64_t def);
    static Flag decimal(std::string name, std::string value, std::string help, double lo, double hi,
                        double def);
    // "1 to 16", "0.005 to 0.1"; empty for text and switches.
    std::string range() const;
};

// A number as people write it: 2.5, 0.02, 3600 (no exponent, no trailing zeros).
std::string decimalText(double x);
// The flags as usage lines: "  --clients N   client programs, 1 to 16 (default: 2)".
std::string flagLines(const std::vector<Flag>& flags);

class Args {
public:
    // Reads `args` against `flags` ("--help" and "-h" are always known).
    Args(const std::vector<std::string>& args, const std::vector<Flag>& flags);

    bool helpAsked() const { return help_; }
    bool ok() const { return error_.empty(); }
    // The first problem met: an unknown flag, a missing value, a value out of its type or range.
    const std::string& error() const { return error_; }
    const std::vector<std::string>& positional() const { return positional_; }
    // For commands that take flags only: false with the first problem in `error` (a bad flag or
    // value, else an argument that is no flag).
    bool flagsOnly(std::string& error) const;

    bool has(const std::string& flag) const { return values_.count(flag) > 0 || on_.count(flag) > 0; }
    std::optional<std::string> text(const std::string& flag) const;
    std::optional<int64_t> whole(const std::string& flag) const;
    std::optional<double> decimal(const std::string& flag) const;
    // A text flag that must hold a whole number whose allowed values come from elsewhere (a
    // menu's list, checked later): true when absent or whole (set in `out`), else false with the
    // message in `error`.
    bool wholeText(const std::string& flag, std::optional<int>& out, std::string& error) const;

private:
    void check(const Flag& f, const std::string& v);

    std::map<std::string, std::string> values_;
    std::map<std::string, int64_t> wholes_;
    std::map<std::string, double> decimals_;
    std::set<std::string> on_;
    std::vector<std::string> positional_;
    std::string error_;
    bool help_ = false;
};

} // namespace brix::app
