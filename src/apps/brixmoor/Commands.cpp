/*
 * Picks a command by the first word, hands it the remaining words unchanged and returns its status
 * as it comes. Help goes to out with status 0. A missing or unknown command puts the usage on err
 * and returns 2, so nothing reaches out in those cases.
 */
#include "Commands.h"

#include "MenuOffer.h"
#include "SimOptions.h"

namespace brix::app {

namespace {

const char* const kUsage =
    "usage: brixmoor COMMAND [flags]\n"
    "commands:\n"
    "  sim     play a match headless: client programs on an in-process room service create and\n"
    "          join a room through the menu, pick teams and play for a simulated time\n"
    "  scene   load one scene headless with an in-process room service, run it and print its log\n"
    "brixmoor COMMAND --help shows one command's usage.\n";

} // namespace

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = args.front();
    // The empty check above has to come first, since begin() + 1 is undefined on an empty vector.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        // Everything at once: both commands' flags, the modes, maps and scenes of the game's data.
        std::string why;
        // A failed read does not fail the help: simUsage gets a null pointer and the reason in why
        // is dropped.
        std::optional<MenuOffer> offer = readMenuOffer(BRIX_DATA_DIR, why);
        out << kUsage << "\n" << simUsage(offer ? &*offer : nullptr) << "\n" << sceneUsage(BRIX_DATA_DIR);
        return 0;
    }
    if (command == "sim") return runSimCommand(rest, out, err);
    if (command == "scene") return runSceneCommand(rest, out, err);
    err << "brixmoor: unknown command '" << command << "'\n" << kUsage;
    return 2;
}

} // namespace brix::app
