// Match tests on the real map scenes: N clients on one in-process service that connect, make and
// join rooms through the RoomClient API with the room table the front end's own rules write
// (lobby::onlineRoomOptions), and load the room's map when the room is joined (pausing the
// dispatch as the front end does). The front-end scenes "Main" and "MainSP" are stand-ins here,
// so a return to the front end is seen without running the lobby. Reach the match objects of each client
// through rmm(), hud(), feed().
#pragma once

#include "lobby/room_properties.h"
#include "match/HudPilot.h"
#include "support/Harness.h"

#include <filesystem>
#include <memory>
#include <string>

namespace brix {
class RoomMultiplayerMenu;
class r_GameUIController;
class WhoKilledWho;
} // namespace brix

namespace brix::test {

// A copy of the data directory whose front-end scenes are empty stand-ins.
class MatchData {
public:
    MatchData();
    ~MatchData();
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// What the create-room menu would choose; the mode's rules decide which of these the room carries
// ("Wave Survival" rooms have the fixed 9999999 kill limit).
struct RoomSpec {
    std::string name = "Arena";
    std::string mode = lobby::GameModes::TDM;
    std::string map = "Warehouse";
    int roundKills = 10;
    int maxZombies = 0;
    std::string weapons; // "WeaponsAllowed"
    net::PropertyTable extra;
};

class MatchWorld {
public:
    explicit MatchWorld(int clients, Harness::Options options = {});

    Harness& h() { return *h_; }
    net::RoomClient& room(int i) { return h_->room(i); }

    // Connects every client (nicknames "P1", "P2", ...) and waits for the lobby.
    bool connectAll();
    // Client i creates an online room as the menu would; the map loads once it is joined.
    bool create(int i, const RoomSpec& setup);
    // Client i joins the named room; the map loads once it is joined.
    bool join(int i, const std::string& roomName);
    // Everyone connects, client 0 creates the room and the others join it, in order.
    bool enterAll(const RoomSpec& setup);
    // Client i (offline) starts a single-player mission in "Royale".
    bool createOffline(int i, int kills, const std::string& mapUID, const std::string& nextMapUID);
    // Steps until client i's match manager has started (false after maxFrames).
    bool waitInMatch(int i, int maxFrames = 100);

    RoomMultiplayerMenu* rmm(int i);
    r_GameUIController* hud(int i);
    WhoKilledWho* feed(int i);

    // Client i's HUD as its player operates and reads it.
    HudPilot pilot(int i) { return HudPilot(h_->engine(i)); }
    // The player presses a join button of the HUD (false if it would not react).
    bool pressJoin(int i, lobby::TeamTitles team);
    // This client's body, or nullptr.
    GameObject* body(int i);
    // The copy of client j's body on client i, or nullptr.
    GameObject* copyOf(int i, int j);

    void setKills(int i, int kills);
    std::string team(int i);
    int32_t roomInt(int i, const char* key);

private:
    MatchData data_;
    std::unique_ptr<Harness> h_;
};

} // namespace brix::test
