/*
 * Sorts the arguments into flags with values, switches and positional words, then converts values
 * on request. Errors are not thrown: the first one is kept, and the reader that meets a bad value
 * returns its default, so callers must ask ok() after their last read.
 */
#include "Args.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace brix::app {

Args::Args(int argc, char** argv, int first, std::set<std::string> known, std::set<std::string> switches) {
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        // True unless the word begins with "--", so "-5" is a positional word.
        if (a.rfind("--", 0) != 0) {
            positional_.push_back(a);
            continue;
        }
        // Switches are tested first, so a name in both sets takes no value.
        if (switches.count(a)) {
            on_.insert(a);
            continue;
        }
        if (!known.count(a)) {
            error_ = "unknown flag " + a;
            return;
        }
        if (i + 1 >= argc) {
            error_ = "flag " + a + " needs a value";
            return;
        }
        // The next word is taken whatever it looks like, even if it begins with "--". A repeated
        // flag keeps its last value.
        values_[a] = argv[++i];
    }
}

std::optional<std::string> Args::text(const std::string& flag) const {
    auto it = values_.find(flag);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

int64_t Args::integer(const std::string& flag, int64_t def, int64_t lo, int64_t hi) {
    auto v = text(flag);
    if (!v) return def;
    int64_t x = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), x);
    // Catches both overflow and leftover text: "12x" stops at the x.
    if (ec != std::errc() || p != v->data() + v->size()) {
        if (error_.empty()) error_ = flag + " expects a whole number, got '" + *v + "'";
        return def;
    }
    if (x < lo || x > hi) {
        if (error_.empty())
            error_ = flag + " must be between " + std::to_string(lo) + " and " + std::to_string(hi) +
                     ", got " + *v;
        return def;
    }
    return x;
}

double Args::number(const std::string& flag, double def, double lo, double hi) {
    auto v = text(flag);
    if (!v) return def;
    char* end = nullptr;
    double x = std::strtod(v->c_str(), &end);
    // The empty text needs its own test, because strtod then leaves `end` on the terminating zero.
    // "nan" and "1e999", which overflows to infinity, fail isfinite.
    if (v->empty() || *end != '\0' || !std::isfinite(x)) {
        if (error_.empty()) error_ = flag + " expects a number, got '" + *v + "'";
        return def;
    }
    if (x < lo || x > hi) {
        if (error_.empty())
            error_ = flag + " must be between " + std::to_string(lo) + " and " + std::to_string(hi);
        return def;
    }
    return x;
}

} // namespace brix::app
