// The region chooser of the online front end. Its region buttons reconnect the client to the
// room service in another region; the change-server button disconnects, and on a disconnection
// it puts the menu back to the region choice and clears the server list. It also makes sure the
// settings store names a character for each team. One per front-end scene; the menu's buttons
// call it, and ConnectMenu holds its automatic connection back while a region change runs.
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/net/NetTypes.h"

#include <string>

namespace brix {

class Engine;

class ServerChose : public Component {
public:
    std::string GameVersion = "2.0"; // the game version of a region connection
    ObjectRef lob;                   // shown once connected
    ObjectRef CreateCharacterPanel;
    std::string playerTeam1 = "Player1";
    std::string playerTeam2 = "Player2";
    std::string playerZombie = "Player3";

    struct Shared {
        bool regionChangePending = false;
    };
    // True from a region button's press until its connection request has gone out.
    static bool regionChangePending(Engine& e);

    void awake() override;
    void update() override;
    void onDisable() override;

    void us() { ConnectToRegion(net::Region::Us); }
    void eu() { ConnectToRegion(net::Region::Eu); }
    void au() { ConnectToRegion(net::Region::Au); }
    void asia() { ConnectToRegion(net::Region::Asia); }
    void jp() { ConnectToRegion(net::Region::Jp); }
    void ru() { ConnectToRegion(net::Region::Ru); }
    void ConnectToRegion(net::Region code);

    // The change-server button: disconnects from the service.
    static void chooseserverondisconect(Engine& e);
    void ChangeServer() { chooseserverondisconect(engine()); }

    void OpenCharacterMenu();
    void CloseCharacterMenu();

    void OnDisconnected(int32_t cause);

    static void describe(ComponentType<ServerChose>& t);

private:
    void ensureTeamCharacter(int team, const std::string& character);
    Routine RegionRoutine(net::Region code);
    RoutineHandle regionRoutine_;
};

} // namespace brix
