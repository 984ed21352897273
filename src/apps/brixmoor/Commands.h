// The commands of the brixmoor tool, each run in-process on its arguments (after the command
// word) with its output streams, so tests run them as the tool does. main() only passes argv on.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace brix::app {

// `brixmoor ARGS...`: the command word, then its arguments.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runSceneCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The scene command's usage: its flags and the scenes under `dataDir`.
std::string sceneUsage(const std::filesystem::path& dataDir);
// Parses and checks the flags against the menu before anything runs, runs the match, prints the
// lines or the JSON to `out` and problems and errors to `err` (SimRunner.cpp).
int runSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace brix::app
