// `brixmoor scene NAME`: loads one scene headless as a player's client program would run it (with
// the in-process room service, so a front end connects and reaches its lobby), runs N frames and
// prints the log.
#include "Args.h"
#include "Commands.h"

#include "game/ClientGroup.h"
#include "platform/prefs/ProfileDir.h"

#include <algorithm>
#include <climits>

namespace brix::app {

namespace {

// One table serves both the parser and the help text, so a flag added here shows up in both.
std::vector<Flag> sceneFlags() {
    return {
        Flag::whole("--frames", "N", "frames to run", 0, 10'000'000, 60),
        Flag::whole("--seed", "N", "seed of the client program (as client 1 of a sim run)", 0, INT64_MAX, 1),
        Flag::decimal("--dt", "S", "frame time in seconds", 0.001, 1.0, 0.02),
        Flag::text("--profile-dir", "DIR", "the settings profile",
                   "$BRIXMOOR_PROFILE_DIR, else $XDG_DATA_HOME/brixmoor or ~/.local/share/brixmoor"),
        Flag::text("--data-dir", "DIR", "scenes and templates", BRIX_DATA_DIR),
        Flag::toggle("--help", "print this and exit"),
    };
}

// Passing ec keeps a missing or unreadable directory from throwing; the list is then empty and the
// usage says none were found. The sort is needed because directory iteration has no fixed order.
std::vector<std::string> scenesIn(const std::filesystem::path& dataDir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dataDir / "scenes", ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::string sceneUsage(const std::filesystem::path& dataDir) {
    std::string s =
        "usage: brixmoor scene NAME [flags]\n"
        "Loads scene NAME headless with an in-process room service, runs it for the given frames\n"
        "and prints its log; errors also go to stderr.\n\nflags:\n" +
        flagLines(sceneFlags());
    std::string scenes;
    for (const std::string& n : scenesIn(dataDir))
        scenes += (scenes.empty() ? "" : ", ") + n;
    s +=
        "\nscenes: " + (scenes.empty() ? "none found under " + (dataDir / "scenes").string() : scenes) + "\n";
    s += "\nexit status: 0 when the scene ran without an error in its log, 1 otherwise, 2 for a bad\n"
         "flag or value.\n";
    return s;
}

int runSceneCommand(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, sceneFlags());
    // Read before the help check, so that --help combined with --data-dir lists the scenes of that
    // directory.
    std::filesystem::path dataDir = args.text("--data-dir").value_or(BRIX_DATA_DIR);
    if (args.helpAsked()) {
        out << sceneUsage(dataDir);
        return 0;
    }
    // Holds the first problem found; each later check runs only while it is empty, so one message
    // is printed and a parse error comes before the rest.
    std::string problem = args.error();
    if (problem.empty() && args.positional().size() != 1) problem = "expects one scene name";
    // An absent flag is an empty optional, which does not equal an empty string, so this refuses
    // just a flag given with an empty value.
    if (problem.empty() && args.text("--profile-dir") == std::string())
        problem = "--profile-dir needs a directory";
    if (problem.empty() && args.text("--data-dir") == std::string()) problem = "--data-dir needs a directory";
    if (!problem.empty()) {
        err << "brixmoor scene: " << problem << "\n(brixmoor scene --help lists the flags and scenes)\n";
        return 2;
    }
    const std::string name = args.positional()[0];
    ClientGroupOptions g;
    g.clients = 1;
    g.seed = static_cast<uint64_t>(args.whole("--seed").value_or(1));
    g.dt = static_cast<float>(args.decimal("--dt").value_or(0.02));
    g.dataDir = dataDir;
    g.soleProfile = resolveProfileDir(args.text("--profile-dir"));
    const int64_t frames = args.whole("--frames").value_or(60);
    ClientGroup group(g);
    Engine& e = group.client(0).engine();

    // The call only requests the scene; the switch shows after a step. A refused request and a
    // scene name that still differs after that step are both load failures, which print the logged
    // errors and return 1 without running further.
    bool requested = e.loadScene(name);
    if (requested) group.step();
    if (!requested || e.sceneName() != name) {
        for (const std::string& error : e.log().errors())
            err << "brixmoor scene: error: " << error << "\n";
        return 1;
    }
    // Starts at 1 because the step that loaded the scene was the first frame: --frames 60 runs 59
    // more here.
    for (int64_t i = 1; i < frames; ++i)
        group.step();
    for (const LogEntry& l : e.log().entries())
        out << "[frame " << l.frame << "] " << (l.level == LogLevel::Error ? "error: " : "") << l.text
            << "\n";
    out << "scene " << name << ": " << group.frames() << " frames, " << e.time().time << " s\n";
    for (const std::string& error : e.log().errors())
        err << "brixmoor scene: error: " << error << "\n";
    // One logged error makes the status 1, even when all the frames ran.
    return e.log().errors().empty() ? 0 : 1;
}

} // namespace brix::app
