/*
 * Describes command-line flags, prints them as wrapped usage lines and parses a command line
 * against the same list. The constructor goes through the arguments once, sorting them into
 * switches, values and positional arguments, and passes each value to the check, which stores the
 * numbers that parse and lie in range. Parsing goes on after a problem, but only the first message
 * is kept, so a later help flag is still noticed. The lookups read what was stored and give
 * nothing for a flag that was not on the command line.
 */
#include "Args.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace brix::app {

Flag Flag::text(std::string name, std::string value, std::string help, std::string shownDefault) {
    Flag f;
    f.name = std::move(name), f.value = std::move(value), f.help = std::move(help);
    f.shownDefault = std::move(shownDefault);
    return f;
}

// The value name stays empty, so the usage shows the flag alone and the parser takes no argument
// after it.
Flag Flag::toggle(std::string name, std::string help) {
    Flag f;
    f.name = std::move(name), f.help = std::move(help), f.kind = Kind::Switch;
    return f;
}

Flag Flag::whole(std::string name, std::string value, std::string help, int64_t lo, int64_t hi, int64_t def) {
    // Built as a text flag first so that the default is printed; the kind must be set afterwards,
    // because the check parses and limits a value by its kind.
    Flag f = text(std::move(name), std::move(value), std::move(help), std::to_string(def));
    f.kind = Kind::Whole, f.wholeLo = lo, f.wholeHi = hi;
    return f;
}

Flag Flag::decimal(std::string name, std::string value, std::string help, double lo, double hi, double def) {
    Flag f = text(std::move(name), std::move(value), std::move(help), decimalText(def));
    f.kind = Kind::Decimal, f.decimalLo = lo, f.decimalHi = hi;
    return f;
}

std::string Flag::range() const {
    if (kind == Kind::Whole) return std::to_string(wholeLo) + " to " + std::to_string(wholeHi);
    if (kind == Kind::Decimal) return decimalText(decimalLo) + " to " + decimalText(decimalHi);
    return {};
}

std::string decimalText(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", x);
    std::string s = buf;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string flagLines(const std::vector<Flag>& flags) {
    constexpr size_t kIndent = 24, kWidth = 100;
    std::string out;
    for (const Flag& f : flags) {
        std::string line = "  " + f.name + (f.value.empty() ? "" : " " + f.value);
        // At least two spaces follow the name: a 13-character start is padded to 24, while one of
        // 30 pushes its help to column 32.
        line.resize(std::max(line.size() + 2, kIndent), ' ');
        std::string text = f.help;
        if (!f.range().empty()) text += ", " + f.range();
        if (!f.shownDefault.empty()) text += " (default: " + f.shownDefault + ")";
        // Word-wrapped under the description column.
        size_t column = line.size();
        bool first = true;
        // An empty text or a trailing space yields one empty word; the loop still ends, since the
        // next position is then past the size.
        for (size_t at = 0; at <= text.size();) {
            size_t next = std::min(text.find(' ', at), text.size());
            const std::string word = text.substr(at, next - at);
            // The 1 counts the joining space, so a line may be exactly 100 wide. The first word
            // never wraps, whatever its length.
            if (!first && column + 1 + word.size() > kWidth) {
                line += "\n" + std::string(kIndent, ' ');
                column = kIndent;
            } else if (!first) {
                line += ' ';
                ++column;
            }
            line += word;
            column += word.size();
            first = false;
            at = next + 1;
        }
        out += line + "\n";
    }
    return out;
}

Args::Args(const std::vector<std::string>& args, const std::vector<Flag>& flags) {
    auto known = [&](const std::string& name) -> const Flag* {
        for (const Flag& f : flags)
            if (f.name == name) return &f;
        return nullptr;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help_ = true;
            continue;
        }
        // Only a leading double dash marks a flag here, so an argument such as -5 is positional.
        if (a.rfind("--", 0) != 0) {
            positional_.push_back(a);
            continue;
        }
        const Flag* f = known(a);
        if (!f) {
            // The argument after an unknown flag is not skipped: in "--foo 3" the 3 is read next,
            // as a positional argument.
            if (error_.empty()) error_ = "unknown flag " + a;
            continue;
        }
        if (f->kind == Flag::Kind::Switch) {
            on_.insert(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            if (error_.empty()) error_ = "flag " + a + " needs a value";
            continue;
        }
        // The next argument is taken as it stands, even when it starts with dashes. A repeated
        // flag keeps its last value.
        values_[a] = args[++i];
        check(*f, values_[a]);
    }
}

void Args::check(const Flag& f, const std::string& v) {
    auto fail = [&](std::string why) {
        if (error_.empty()) error_ = std::move(why);
    };
    const char* begin = v.data();
    const char* end = v.data() + v.size();
    if (f.kind == Flag::Kind::Whole) {
        int64_t x = 0;
        auto [p, ec] = std::from_chars(begin, end, x, 10);
        // With a range of 1 to 16, 17 gets the range message, as does a number too large for 64
        // bits, while 17x falls through to the message about whole numbers.
        if (ec == std::errc::result_out_of_range ||
            (ec == std::errc() && p == end && (x < f.wholeLo || x > f.wholeHi)))
            return fail(f.name + " must be between " + std::to_string(f.wholeLo) + " and " +
                        std::to_string(f.wholeHi) + ", got " + v);
        if (ec != std::errc() || p != end) return fail(f.name + " expects a whole number, got '" + v + "'");
        wholes_[f.name] = x;
    } else if (f.kind == Flag::Kind::Decimal) {
        double x = 0;
        auto [p, ec] = std::from_chars(begin, end, x, std::chars_format::fixed);
        // Fixed notation stops 1e3 at the e, so it is refused as not fully read. The parser does
        // accept inf and nan, which the finite test turns away.
        if (ec != std::errc() || p != end || !std::isfinite(x))
            return fail(f.name + " expects a decimal number such as 2.5, got '" + v + "'");
        if (x < f.decimalLo || x > f.decimalHi)
            return fail(f.name + " must be between " + decimalText(f.decimalLo) + " and " +
                        decimalText(f.decimalHi) + ", got " + v);
        decimals_[f.name] = x;
    }
}

bool Args::flagsOnly(std::string& error) const {
    // The parse error goes first, because an unknown flag can leave its value behind as a
    // positional argument.
    if (!ok()) {
        error = error_;
        return false;
    }
    if (!positional_.empty()) {
        error = "unexpected argument '" + positional_.front() + "'";
        return false;
    }
    return true;
}

bool Args::wholeText(const std::string& flag, std::optional<int>& out, std::string& error) const {
    const std::optional<std::string> v = text(flag);
    if (!v) return true;
    int x = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), x, 10);
    // A number too large for int fails here too, with the same message as a text that is no
    // number.
    if (ec != std::errc() || p != v->data() + v->size()) {
        error = flag + " expects a whole number, got '" + *v + "'";
        return false;
    }
    out = x;
    return true;
}

std::optional<std::string> Args::text(const std::string& flag) const {
    auto it = values_.find(flag);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::optional<int64_t> Args::whole(const std::string& flag) const {
    // Filled only by the check of a flag of this kind. The default shown in the usage is not
    // returned for an absent flag; the caller must supply it.
    auto it = wholes_.find(flag);
    if (it == wholes_.end()) return std::nullopt;
    return it->second;
}

std::optional<double> Args::decimal(const std::string& flag) const {
    auto it = decimals_.find(flag);
    if (it == decimals_.end()) return std::nullopt;
    return it->second;
}

} // namespace brix::app
