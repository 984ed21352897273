// The skill table of the match runner's pilots: for each level from 1 (slowest) to 5 (sharpest),
// how soon a pilot notices a target, how fast it can turn its view and how far its aim wanders.
// Read from data (pilots/skills.json) before the pilots take the controls; a table that is not
// complete and sane is refused whole, with the file, the level and the value in the message.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brix {

struct PilotSkill {
    int level = 3;
    float reactionSeconds = 0.2f; // from a target's first appearance to the first turn toward it
    float turnSpeed = 190.0f;     // degrees per second, the fastest the view turns
    float aimError = 3.0f;        // degrees the aim wanders around the point it wants
    float wanderSeconds = 0.7f;   // time the aim takes to drift from one error to the next
};

class PilotSkills {
public:
    static constexpr int kLowest = 1;
    static constexpr int kHighest = 5;

    // The table in JSON text: {"levels": [{"level": 1, "reactionSeconds": .., "turnSpeed": ..,
    // "aimError": .., "wanderSeconds": ..}, ...]} with every level exactly once. Nothing (and
    // the reason in `error`) when the text is not such a table.
    static std::optional<PilotSkills> parse(const std::string& text, std::string& error);
    static std::optional<PilotSkills> load(const std::filesystem::path& file, std::string& error);
    // The table's file under a data directory.
    static std::filesystem::path fileIn(const std::filesystem::path& dataDir);

    // The level's entry (levels outside kLowest..kHighest: the nearest one).
    const PilotSkill& level(int level) const;

private:
    PilotSkills() = default; // only a parsed table, which holds every level

    std::vector<PilotSkill> levels_; // by level - kLowest
};

} // namespace brix
