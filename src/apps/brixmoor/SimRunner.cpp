// SimRunner: the client group, the step loop, the lines, the report and the command.
#include "SimRunner.h"

#include "Commands.h"

#include "game/ClientProgram.h"
#include "platform/core/Engine.h"
#include "platform/net/EnetLink.h"
#include "platform/net/NetBinding.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace brix::app {

namespace {

// A fresh profile root under the temp directory, so a run starts as a fresh install.
std::filesystem::path makeTempProfile(std::string& error) {
    std::string pattern = (std::filesystem::temp_directory_path() / "brixmoor-sim-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable, null-terminated
    // copy instead of the string itself.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        error = "cannot make a temporary profile directory under " +
                std::filesystem::temp_directory_path().string();
        // The empty path is the failure signal: the constructor tests for it and runs on without a
        // profile root.
        return {};
    }
    return std::filesystem::path(buf.data());
}

// Where a player's body ended up, its health, the ground it covered and how far the other
// clients' copies of it are off, as the summary shows them.
std::string bodyText(const SimReport::Json& p) {
    char text[160];
    const double walked = p["distance_walked"].get<double>();
    // Only this part is printed for a player without a body, because the position must be an array
    // before it is indexed below. A health that is not a number prints as 0 further down.
    if (!p["has_body"].get<bool>() || !p["position"].is_array()) {
        std::snprintf(text, sizeof text, ", no body, walked %.1f m", walked);
        return text;
    }
    const SimReport::Json& at = p["position"];
    std::snprintf(text, sizeof text, ", at (%.1f, %.1f, %.1f), health %.0f, walked %.1f m",
                  at[0].get<double>(), at[1].get<double>(), at[2].get<double>(),
                  p["health"].is_number() ? p["health"].get<double>() : 0.0, walked);
    // Copied out before the same buffer is reused for the replica part, which is left out when no
    // error figure was measured.
    std::string s = text;
    if (p["replica_error_m"].is_number()) {
        std::snprintf(text, sizeof text, ", seen by the others within %.2f m",
                      p["replica_error_m"].get<double>());
        s += text;
    }
    return s;
}

} // namespace

// Turns the options into a client group and queues the front-end steps. Problems met here do not
// throw: they go to runnerErrors_ and the run continues, but finish() then returns 1 even if every
// step succeeds.
SimRunner::SimRunner(SimOptions options, std::ostream* progress)
    : options_(std::move(options)), progress_(progress) {
    ClientGroupOptions g;
    g.clients = options_.clients;
    g.dt = options_.dt;
    g.seed = options_.seed;
    if (options_.dataDir) g.dataDir = *options_.dataDir;
    // A profile directory given by the caller leaves tempProfile_ empty, which is how the
    // destructor knows to delete nothing.
    if (options_.profileDir) {
        g.profileRoot = *options_.profileDir;
    } else {
        std::string error;
        tempProfile_ = makeTempProfile(error);
        if (tempProfile_.empty())
            runnerErrors_.push_back("runner: " + error + "; settings kept in memory");
        else
            g.profileRoot = tempProfile_;
    }
    if (options_.server) {
        // Checked when the flags were read.
        std::string error;
        // The value is tried as a single endpoint first and, if it does not parse as one, as a
        // server directory to load.
        std::optional<net::Endpoint> one = net::parseEndpoint(*options_.server, error);
        std::optional<net::ServerDirectory> dir = one ? net::ServerDirectory::everywhere(*one)
                                                      : net::ServerDirectory::load(*options_.server, error);
        // The directory is captured by value because the local one ends with this block, while the
        // group keeps the function and makes its links from it.
        if (dir) g.link = [d = *dir] { return std::make_unique<net::EnetLink>(d); };
    }
    group_ = std::make_unique<ClientGroup>(g);
    // One entry per client, indexed from 0 like the group. The {0, 0} ranges are empty, so no
    // error counts as asked for until expectErrorsSince() sets a range.
    joinState_.assign(static_cast<size_t>(options_.clients), 0);
    joinErrorsBefore_.assign(static_cast<size_t>(options_.clients), 0);
    expectedErrors_.assign(static_cast<size_t>(options_.clients), {0, 0});
    chosenTeam_.assign(static_cast<size_t>(options_.clients), std::string());
    std::string configError;
    roomConfig_ = roomConfigOf(options_, configError);
    if (!configError.empty()) runnerErrors_.push_back("runner: " + configError);
    addFrontEndSteps();
}

SimRunner::~SimRunner() {
    group_.reset(); // closes the settings stores before their files go
    if (!tempProfile_.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(tempProfile_, ec);
    }
}

// Clients are numbered from 1 here, and 0 marks a line of the runner itself, without a prefix. At
// 3.5 s, say(2, "x") gives "[   3.50 s] client 2: x". The line is kept for the report's steps even
// when there is no progress stream.
void SimRunner::say(int client, const std::string& text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%7.2f s] ", simTime());
    std::string line =
        stamp + (client > 0 ? "client " + std::to_string(client) + ": " : std::string()) + text;
    lines_.push_back(line);
    if (progress_) *progress_ << line << "\n";
}

// Only records the message: advance() turns the outcome into status 2, and the command prints
// problem() instead of a report.
SimRunner::Outcome SimRunner::badOption(std::string message) {
    problem_ = std::move(message);
    return Outcome::BadOption;
}

// Records the message as the problem, as an error of the report and as a line. The status changes
// only when the returned outcome reaches advance(), so a step must pass it on.
SimRunner::Outcome SimRunner::failed(std::string message) {
    problem_ = message;
    runnerErrors_.push_back("runner: " + message);
    say(0, "failed: " + message);
    return Outcome::Failed;
}

int SimRunner::run() {
    while (advance()) {
    }
    return finish();
}

bool SimRunner::advance() {
    if (!started_) {
        started_ = true;
        // Frame deadlines on a real server count from this moment: with a dt of 0.02 s, the 100th
        // frame waits until 2 s after it. They are absolute, so a late frame is caught up instead
        // of delaying all that follow.
        wallStart_ = std::chrono::steady_clock::now();
    }
    // Steps that finish without waiting are run through in one call, with no frame between them. A
    // nonzero status ends the loop for good, so later calls return false too.
    while (current_ < steps_.size() && status_ == 0) {
        // Held by copy because addStep() may reallocate steps_ and destroy the function that is
        // running.
        Step step = steps_[current_]; // a step may add steps
        Outcome o;
        if (!begun_) {
            begun_ = true;
            // An empty begin counts as Wait, so the poll below runs in the same pass, before any
            // frame. A begin that returns Done skips its poll.
            o = step.begin ? step.begin() : Outcome::Wait;
            stepStart_ = simTime();
        } else {
            o = Outcome::Wait;
        }
        if (o == Outcome::Wait) o = step.poll ? step.poll() : Outcome::Done;
        if (o == Outcome::Wait) {
            // The poll comes before this check, so a step gets a last look after its budget has
            // run out. With a budget of 1 s and a dt of 0.5 s, frames are stepped at 0, 0.5 and 1
            // s elapsed; at 1.5 s the poll is asked once more, then the step fails.
            if (simTime() - stepStart_ <= step.budgetSeconds) {
                // On a real server the frames follow the clock, as they would on the players' devices.
                if (options_.server && !options_.callerPaces)
                    std::this_thread::sleep_until(
                        wallStart_ +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>((group_->frames() + 1) * double(options_.dt))));
                // The pilots set their input before the frame that consumes it, and observe()
                // looks at the state that frame left.
                drivePilots();
                group_->step();
                observe();
                return true;
            }
            char budget[32];
            std::snprintf(budget, sizeof budget, "%.0f", step.budgetSeconds);
            o = failed(step.name + " did not happen within " + budget + " s");
        }
        if (o == Outcome::Failed) status_ = 1;
        if (o == Outcome::BadOption) status_ = 2;
        ++current_;
        // Lets the next step's begin run, still within this call if the status is 0.
        begun_ = false;
    }
    return false;
}

int SimRunner::finish() {
    // Without a first advance() the start time would be the clock's epoch and the wall time
    // meaningless.
    if (!started_) wallStart_ = std::chrono::steady_clock::now();
    int status = status_;
    std::vector<std::string> unexpected, expected;
    collectErrors(unexpected, expected);
    // Logged errors only turn a success into 1; a status of 1 or 2 from a step is kept.
    if (status == 0 && !unexpected.empty()) status = 1;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    buildReport(wall, status, unexpected, expected);
    return status;
}

void SimRunner::expectErrorsSince(int client, size_t first) {
    // The range ends at the errors logged by now. With first = 2 and three errors in the log it is
    // [2, 3): only the third is expected, and later ones fail the run. A second call for the same
    // client replaces the range.
    expectedErrors_[size_t(client)] = {first, engine(client).log().errors().size()};
}

void SimRunner::collectErrors(std::vector<std::string>& unexpected, std::vector<std::string>& expected) {
    // The runner's own errors come first and are always unexpected; only client log errors can
    // fall in an expected range.
    unexpected = runnerErrors_;
    for (int i = 0; i < group_->size(); ++i) {
        const std::vector<std::string> errors = engine(i).log().errors();
        const auto [first, last] = expectedErrors_[size_t(i)];
        for (size_t e = 0; e < errors.size(); ++e)
            (e >= first && e < last ? expected : unexpected)
                .push_back("client " + std::to_string(i + 1) + ": " + errors[e]);
    }
}

void SimRunner::buildReport(double wallSeconds, int status, const std::vector<std::string>& unexpected,
                            const std::vector<std::string>& expected) {
    using Json = SimReport::Json;
    report_.set("mode", mode_);
    report_.set("map", map_);
    report_.set("seed", options_.seed);
    report_.set("clients_requested", options_.clients);
    report_.set("frames", group_->frames());
    // Whole frames of the fixed frame time, without the float noise of the sum.
    report_.set("sim_seconds", std::round(group_->now() * 1e6) / 1e6);
    report_.set("wall_seconds", wallSeconds);
    report_.set("ok", status == 0);

    // The room as client 1 sees it at the end, or null when it is in none; the summary checks for
    // that before reading it.
    Json room = nullptr;
    const net::ClientRoom* r = group_->client(0).net().client().room();
    if (r) {
        room = Json::object();
        room["name"] = r->name();
        room["max_players"] = r->maxPlayers();
        room["players"] = r->playerCount();
        room["locked"] = r->isLocked();
        Json props = Json::object();
        for (const auto& [k, v] : r->properties())
            props[k] = SimReport::valueJson(v);
        room["properties"] = props;
        room["lobby_keys"] = r->lobbyKeys();
    }
    report_.set("room", room);

    Json clients = Json::array();
    for (int i = 0; i < group_->size(); ++i) {
        net::RoomClient& c = group_->client(i).net().client();
        Json one = Json::object();
        one["client"] = i + 1;
        one["nickname"] = c.nickname();
        one["scene"] = engine(i).sceneName();
        one["in_room"] = c.inRoom();
        one["lobby_message"] = MenuPilot(engine(i)).shownText("status");
        one["bots_seen"] = botsSeen(i);
        clients.push_back(one);
    }
    report_.set("clients", clients);
    addMatchReport();
    addRoundsReport();
    addBotsReport();
    addWaveReport();
    // Set after the match, round, bot and wave parts, because addRoundsReport() may close a round
    // that is still ending, and that says one more line.
    report_.set("steps", lines_);

    report_.set("errors", unexpected);
    report_.set("expected_errors", expected);
}

int runSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<SimOptions> options = parseSimOptions(args, error);
    // Help is answered before anything can fail: if the menu cannot be read, the usage is printed
    // without its offer and the exit code is still 0.
    if (options && options->help) {
        std::string why;
        std::optional<MenuOffer> offer = readMenuOffer(options->data(), why);
        out << simUsage(offer ? &*offer : nullptr);
        return 0;
    }
    if (!options) {
        err << "brixmoor sim: " << error << "\n(brixmoor sim --help lists the flags)\n";
        return 2;
    }
    std::optional<MenuOffer> offer = readMenuOffer(options->data(), error);
    if (!offer) {
        err << "brixmoor sim: cannot read the front end's menu: " << error << "\n";
        return 1;
    }
    if (!checkAgainstMenu(*options, *offer, error)) {
        err << "brixmoor sim: " << error << "\n(brixmoor sim --help lists what the menu offers)\n";
        return 2;
    }
    const bool json = options->json;
    if (!json)
        out << "brixmoor sim: " << options->clients << (options->clients == 1 ? " client" : " clients")
            << ", seed " << options->seed << ", " << options->seconds << " s of play\n";
    // With --json no progress stream is passed, so the standard output holds nothing but the JSON
    // document.
    SimRunner runner(*options, json ? nullptr : &out);
    int status = runner.run();
    // A bad option prints its message alone, with no report even under --json.
    if (status == 2) {
        err << "brixmoor sim: " << runner.problem() << "\n";
        return 2;
    }
    // Errors go to the error stream in both output forms, hence before the JSON branch returns.
    for (const auto& e : runner.report().json()["errors"])
        err << "brixmoor sim: error: " << e.get<std::string>() << "\n";
    if (json) {
        out << runner.report().dump() << "\n";
        return status;
    }
    // The summary reads the finished report back by key, so a key renamed where the report is
    // built must be renamed here too.
    const SimReport::Json& r = runner.report().json();
    out << "summary:\n";
    if (r["room"].is_object())
        out << "  room \"" << r["room"]["name"].get<std::string>() << "\": " << r["mode"].get<std::string>()
            << " on " << r["map"].get<std::string>() << ", " << r["room"]["players"].get<int>() << "/"
            << r["room"]["max_players"].get<int>() << " players\n";
    for (const auto& c : r["clients"])
        out << "  client " << c["client"].get<int>() << " \"" << c["nickname"].get<std::string>()
            << "\": " << c["scene"].get<std::string>()
            << (c["in_room"].get<bool>() ? ", in the room" : ", not in a room") << "\n";
    // dump() prints a missing count as null, where get<int>() would fail on it.
    for (const auto& p : r["players"])
        out << "  player \"" << p["nickname"].get<std::string>()
            << "\": " << (p["team"].is_string() ? p["team"].get<std::string>() : std::string("no team"))
            << ", kills " << p["kills"].dump() << ", deaths " << p["deaths"].dump() << bodyText(p) << "\n";
    if (r["team_scores"].is_object())
        out << "  team scores: " << r["team_scores"]["Team1Score"].dump() << " / "
            << r["team_scores"]["Team2Score"].dump() << " / " << r["team_scores"]["Team3Score"].dump()
            << "\n";
    out << "  " << r["frames"].get<int64_t>() << " frames, " << r["sim_seconds"].get<double>()
        << " s simulated\n";
    if (r["errors"].empty())
        out << "errors: none\n";
    else
        out << "errors: " << r["errors"].size() << " (on stderr)\n";
    return status;
}

} // namespace brix::app
