// `brixmoor sim` run in-process: its exit status, what it printed, and the report it printed;
// and a run repeated, whose report must not change.
#pragma once

#include "Commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace brix::test {

struct SimRun {
    int status = -1;
    std::string out, err;
    nlohmann::json json() const { return nlohmann::json::parse(out); }
};

// Runs the command with `args` (the data is the game's own unless they give --data-dir).
inline SimRun simOnGameData(std::vector<std::string> args) {
    SimRun r;
    std::ostringstream out, err;
    r.status = app::runSimCommand(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Whether a line of the run's steps holds `part`.
inline bool anyStep(const nlohmann::json& j, const std::string& part) {
    for (const std::string line : j["steps"])
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// The printed report with its wall time blanked out.
inline std::string withoutWallTime(const std::string& out) {
    return std::regex_replace(out, std::regex(R"("wall_seconds":\s*[-0-9.eE+]+)"), R"("wall_seconds":_)");
}

// Runs the flags twice: the same report, byte for byte, apart from wall time (returned without it).
inline nlohmann::json sameTwice(SimRun (*run)(std::vector<std::string>), const std::vector<std::string>& args) {
    SimRun first = run(args), second = run(args);
    EXPECT_EQ(first.status, 0) << first.err;
    const std::string x = withoutWallTime(first.out);
    EXPECT_NE(x, first.out) << "the wall time is in the report";
    EXPECT_EQ(x, withoutWallTime(second.out));
    nlohmann::json j = first.json();
    j.erase("wall_seconds");
    return j;
}

} // namespace brix::test
