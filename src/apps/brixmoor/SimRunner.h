// The headless match runner behind `brixmoor sim`: N client programs in lockstep on one
// in-process room service (ClientGroup). Client 1 sets the room up in its main menu the way a
// player does (MenuPilot: drop-down, steppers, fields, buttons) and creates the room; the others
// find it in their server lists and join; everyone who got in loads the map; then the run goes
// on for the asked seconds of simulated time, every player's body driven by its pilot
// (PlayerPilot, working that client's input) from the moment every body is in. The run is a list
// of steps, each with an action, a per-frame check and a time budget, so later stages (teams,
// scoreboard) are steps added to the list. Every player-visible step becomes a line; the whole
// run becomes one JSON report. Same options and seed, same report (apart from wall_seconds). An
// error in a client's log fails the run unless the flags asked for it (a join refused for a wrong
// --join-password).
#pragma once

#include "SimOptions.h"
#include "SimReport.h"

#include "bots/WaveRules.h"
#include "game/ClientGroup.h"
#include "game/PilotSkills.h"
#include "game/PlayerPilot.h"
#include "menus/MenuPilot.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace brix::app {

class SimRunner {
public:
    enum class Outcome { Done, Wait, Failed, BadOption };
    // The waves as a wave manager shows them (SimWaves.cpp).
    struct WaveView {
        int wave = 0, total = 0, completed = 0;
        bool over = false; // the win of "Wave Survival", the game over of "Survival"
        const std::vector<bots::WaveTally>* tallies = nullptr; // per wave: bots spawned, killed
    };

    struct Step {
        std::string name;
        std::function<Outcome()> begin; // once, when the step comes up (may be empty)
        std::function<Outcome()> poll;  // before each frame until it is not Wait (empty: done)
        double budgetSeconds = 10.0;    // simulated time before the step counts as failed
    };

    // Lines go to `progress` as they happen (nullptr: kept for the report only).
    SimRunner(SimOptions options, std::ostream* progress);
    ~SimRunner();

    // Appends a step after the ones the runner sets up itself.
    void addStep(Step step) { steps_.push_back(std::move(step)); }
    // Runs the steps in order: 0 when they all ran and no client logged an error the flags did
    // not ask for, 1 when one failed or such an error was logged, 2 when an option turned out not
    // to be one the game offers (the message is in problem()).
    int run();
    // The same run a frame at a time, for a caller that owns the loop (a window): each call runs
    // the steps up to the next lockstep frame and steps it; false once every step is over (or
    // one failed). finish() then collects the errors and the report and returns the status as
    // run() does; it may also be called before the steps are over, to end the run there.
    bool advance();
    int finish();
    ClientGroup& group() { return *group_; }
    // Whether the pilots fight the enemies they see (the default) or only roam, for the pilots
    // that take the controls after this call and those that already have them.
    void setPilotsFight(bool fight);
    const std::string& problem() const { return problem_; }
    const SimReport& report() const { return report_; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    // Front-end steps (SimFrontEndSteps.cpp).
    void addFrontEndSteps();
    void addMenuRoomSteps();
    // Match steps (SimMatchSteps.cpp): team choice and spawning, the play time, the scoreboard.
    void addMatchSteps();
    Outcome chooseTeam(int client);
    // Client 1 played by a person: waits until the person's team choice shows in its properties.
    Outcome personsTeam();
    Outcome pollTeamSeen(int client);
    Outcome pollBodies();
    std::vector<std::string> scoreboardLines(int client);
    void addMatchReport();
    // Pilots (SimPilots.cpp): every player in the match gets one once its body is seen by all.
    Outcome takeControls();
    void drivePilots();
    // Lines when a player's body goes (a death) and when it is back.
    void watchBodies();
    // The body's figures in the report: where it stands, how far it walked, its health, and how
    // far the other clients' copies of it are off.
    void addBodyReport(int client, SimReport::Json& player);
    std::vector<int> inMatch() const;
    // What the runner watches after every frame: the kill feed, the rounds, the bots.
    void observe();
    // The kill feed (SimRounds.cpp): client 1's lines as they appear, printed and kept.
    void watchFeed();
    // The rounds (SimRounds.cpp): the end seen on a client, the result once every client shows
    // it and the counts have settled, the restart once every client plays again.
    void watchRounds();
    void closeRound();
    void addRoundsReport();
    // The players' weapons as the report shows them: the code in hand, shots and hits.
    void addWeaponReport(int client, SimReport::Json& player);
    // Bots (SimBots.cpp): every bot any client shows, kept by its network view from its first
    // sighting; the figures of the bots and of the players against them.
    // `now`: look at once (the scene walk of "Wave Survival" is otherwise every few frames).
    void watchBots(bool now = false);
    static constexpr int64_t kBotLookupFrames = 10;
    void addBotsReport();
    // The living bots client `client` shows.
    int botsSeen(int client);
    // The wave modes (SimWaves.cpp): the waves as the master client's wave manager runs them.
    // Nothing outside the wave modes, or while no wave manager runs.
    std::optional<WaveView> waveView();
    // A line when a wave is next, when one is cleared and at the win or the game over.
    void watchWaves();
    void addWaveReport();
    Outcome chooseOptions();
    // Client 1 creates the room from the room configuration instead of its menu.
    Outcome createConfiguredRoom();
    Outcome pollCreated();
    Outcome pollJoin(int client);
    // On a real server: a room that another runner made with these options, to join instead.
    Outcome findRoomToJoin();

    // A text and a whole-number property of a room or player table (nullptr / null when absent).
    static const std::string* stringProp(const net::PropertyTable& t, const char* key);
    static SimReport::Json intOrNull(const net::PropertyTable& t, const char* key);
    void say(int client, const std::string& text);
    Outcome badOption(std::string message);
    Outcome failed(std::string message);
    double simTime() const { return group_->now(); }
    Engine& engine(int client) { return group_->client(client).engine(); }
    MenuPilot pilot(int client) { return MenuPilot(engine(client)); }
    void buildReport(double wallSeconds, int status, const std::vector<std::string>& unexpected,
                     const std::vector<std::string>& expected);
    // Client k's log errors from index `first` on are the outcome the flags asked for.
    void expectErrorsSince(int client, size_t first);
    // Every logged error, as "client K: text", split by whether the flags asked for it.
    void collectErrors(std::vector<std::string>& unexpected, std::vector<std::string>& expected);

    SimOptions options_;
    std::ostream* progress_;
    std::filesystem::path tempProfile_; // removed when the runner goes
    std::unique_ptr<ClientGroup> group_;
    std::vector<Step> steps_;
    std::vector<std::string> lines_;
    std::vector<std::string> runnerErrors_;
    std::string problem_;
    SimReport report_;
    // Where advance() is: the current step, whether its begin ran, when it began.
    size_t current_ = 0;
    bool begun_ = false, started_ = false;
    double stepStart_ = 0;
    int status_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
    // What the front-end steps learned on the way.
    std::string mode_, map_, roomName_;
    std::vector<int> joinState_;           // per client: 0 waiting for the entry, 1 clicked, 2 in, 3 refused
    std::vector<std::string> chosenTeam_;  // per client: the team its button joined ("" = none)
    std::vector<size_t> joinErrorsBefore_; // per client: its log's error count when its join began
    std::vector<std::pair<size_t, size_t>> expectedErrors_; // per client: [first, last) asked for
    bool joinExisting_ = false;                             // client 1 joins too: the room was there already
    std::optional<RoomConfig> roomConfig_; // the room is made from this configuration, not the menu
    double lookingSince_ = 0;
    std::optional<PilotSkills> skills_;
    std::vector<std::unique_ptr<PlayerPilot>> pilots_; // per client; none for a client not playing
    std::vector<bool> hadBody_;                        // per client: a body at the last look
    bool pilotsFight_ = true;

    // The kill feed and the rounds.
    std::vector<std::string> killFeed_; // every line client 1 showed, in order
    uint64_t feedSeen_ = 0;             // the serial of the last line taken
    enum class RoundState { Playing, Ending, Over };
    RoundState roundState_ = RoundState::Playing;
    double roundEndedAt_ = 0; // when the first client saw the current round end
    std::vector<SimReport::Json> rounds_;
    std::vector<int> playing_; // scratch: the clients with a team in the match
    // Bots, by network view (ordered, so the report lists them in spawn order).
    struct BotRecord {
        std::string kind;
        bool alive = true;
        std::vector<int> kills; // per client: the kills its copy there counted
    };
    std::map<int, BotRecord> bots_;
    std::vector<std::optional<int>> killsBotBefore_; // per client: the stored "KillsBot" at the start
    // The waves told so far: the wave last said to be next, the cleared ones, the end.
    int waveTold_ = 0, wavesTold_ = 0;
    bool wavesOver_ = false;
};

} // namespace brix::app
