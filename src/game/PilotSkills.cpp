/*
 * Reads the skill table from JSON and checks it completely before anyone gets it. load fetches the
 * text and parse does the checking, driven by the kLimits rows, which give each number its key,
 * its field and its bounds. The first fault ends the parse with a message in error; on success
 * error is left untouched. A returned table therefore holds every level, which the lookup by index
 * relies on.
 */
#include "game/PilotSkills.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace brix {

namespace {

// One row both checks and stores a value: the member pointer says which field of PilotSkill the
// key fills. A new skill number needs a field there and a row in kLimits, and then becomes
// required in every entry.
struct Limit {
    const char* key;
    float PilotSkill::*field;
    double lo, hi;
    bool loOpen; // the lower end itself is refused (a turn speed of 0 never turns)
};

// Bounds a person could have: anything outside is a typing error in the table.
constexpr Limit kLimits[] = {
    {"reactionSeconds", &PilotSkill::reactionSeconds, 0.0, 2.0, false},
    {"turnSpeed", &PilotSkill::turnSpeed, 0.0, 2000.0, true},
    {"aimError", &PilotSkill::aimError, 0.0, 45.0, false},
    {"wanderSeconds", &PilotSkill::wanderSeconds, 0.0, 10.0, true},
};

// Stream formatting keeps messages short: 2000 prints as 2000, where std::to_string of a double
// would print 2000.000000.
std::string number(double x) {
    std::ostringstream s;
    s << x;
    return s.str();
}

} // namespace

std::optional<PilotSkills> PilotSkills::parse(const std::string& text, std::string& error) {
    using nlohmann::json;
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // test turns into an ordinary error.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("levels") || !root["levels"].is_array()) {
        error = "the skill table must be a JSON object with an array 'levels'";
        return std::nullopt;
    }
    PilotSkills table;
    table.levels_.resize(size_t(kHighest - kLowest + 1));
    std::vector<bool> seen(table.levels_.size(), false);
    for (const json& entry : root["levels"]) {
        const json* level = entry.is_object() && entry.contains("level") ? &entry["level"] : nullptr;
        // The range is checked on 64 bits before the value is narrowed to int; otherwise
        // 4294967297 could wrap to 1 and pass as a level.
        if (!level || !level->is_number_integer() || level->get<int64_t>() < kLowest ||
            level->get<int64_t>() > kHighest) {
            error = "every entry needs a 'level' from " + std::to_string(kLowest) + " to " +
                    std::to_string(kHighest) + "; got " + entry.dump();
            return std::nullopt;
        }
        const int n = level->get<int>();
        const std::string where = "level " + std::to_string(n) + ": ";
        if (seen[size_t(n - kLowest)]) {
            error = where + "given twice";
            return std::nullopt;
        }
        seen[size_t(n - kLowest)] = true;
        PilotSkill skill;
        skill.level = n;
        // Unknown keys are refused so that a misspelt one is reported by its own name; the key
        // "//" is let through and ignored, which leaves room for notes in an entry.
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            const bool known = it.key() == "level" || it.key() == "//" ||
                               std::any_of(std::begin(kLimits), std::end(kLimits),
                                           [&](const Limit& l) { return it.key() == l.key; });
            if (!known) {
                error = where + "unknown key '" + it.key() + "'";
                return std::nullopt;
            }
        }
        for (const Limit& l : kLimits) {
            const std::string range = (l.loOpen ? "above " : "from ") + number(l.lo) + " to " + number(l.hi);
            if (!entry.contains(l.key)) {
                error = where + "'" + l.key + "' is missing (a number " + range + ")";
                return std::nullopt;
            }
            const json& v = entry[l.key];
            // Anything but a number becomes NAN, so the isfinite test below refuses wrong types
            // together with unusable values.
            const double x = v.is_number() ? v.get<double>() : NAN;
            // The open end matters at exactly 0: a turnSpeed of 0 is refused, an aimError of 0 is
            // accepted. wanderSeconds must stay above 0 because PilotAim divides by it.
            if (!std::isfinite(x) || x > l.hi || x < l.lo || (l.loOpen && x == l.lo)) {
                error = where + "'" + l.key + "' must be a number " + range + ", got " + v.dump();
                return std::nullopt;
            }
            skill.*l.field = static_cast<float>(x);
        }
        table.levels_[size_t(n - kLowest)] = skill;
    }
    // Repeats were refused above, so an unset flag here means a level that no entry gave.
    for (size_t i = 0; i < seen.size(); ++i)
        if (!seen[i]) {
            error = "level " + std::to_string(int(i) + kLowest) + " is missing";
            return std::nullopt;
        }
    return table;
}

std::optional<PilotSkills> PilotSkills::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no pilot skill table at " + file.string();
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::optional<PilotSkills> table = parse(ss.str(), error);
    if (!table) error = file.string() + ": " + error;
    return table;
}

std::filesystem::path PilotSkills::fileIn(const std::filesystem::path& dataDir) {
    return dataDir / "pilots" / "skills.json";
}

const PilotSkill& PilotSkills::level(int level) const {
    // Level 0 reads the entry of level 1 and level 9 that of level 5, so the index stays inside
    // the five entries.
    return levels_[size_t(std::clamp(level, kLowest, kHighest) - kLowest)];
}

} // namespace brix
