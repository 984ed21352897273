#include "Commands.h"

namespace brix::app {

namespace {

const char* const kUsage =
    "usage: brixmoor COMMAND [flags]\n"
    "commands:\n"
    "  sim     play a match headless: client programs on an in-process room service create and\n"
    "          join a room through the menu, pick teams and play for a simulated time\n"
    "  scene   load one scene headless with an in-process room service, run it and print its log\n"
    "brixmoor COMMAND --help lists a command's flags, their defaults, and the modes, maps and scenes.\n";

} // namespace

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    if (command == "sim") return runSimCommand(rest, out, err);
    if (command == "scene") return runSceneCommand(rest, out, err);
    err << "brixmoor: unknown command '" << command << "'\n" << kUsage;
    return 2;
}

} // namespace brix::app
