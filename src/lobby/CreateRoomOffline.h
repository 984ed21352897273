// One single-player mission button of the missions front end ("MainSP"). On creation it switches
// the room service to offline mode and shows itself locked, open or completed from the settings
// store (MissionProgress); its click creates the mission's offline room, and once the room is
// joined it pauses the network dispatch and loads the mission's map, whose match manager plays
// the mission. The button's onClick sends it "CreateRoom".
#pragma once

#include "platform/core/ComponentType.h"
#include "platform/net/NetCallbacks.h"
#include "platform/ui/Button.h"

#include <string>
#include <vector>

namespace brix {

class CreateRoomOffline : public Component {
public:
    ObjectRef lockIcon;
    ObjectRef completedIcon;
    bool isLocked = true; // false in the scene: always open
    std::string uniqueID;
    std::string nextMissionID;
    std::string mapName = "Royale";
    int kills = 1;
    int zombies = 1;
    bool isCompleted = false;
    bool loading = false;
    std::string AIAllowed = "Normal";
    std::string WepsAllowed = "[WEP02][WEP03][WEP04][WEP05][WEP06][WEP07][WEP08][WEP09]";

    void awake() override;
    void CreateRoom();
    void OnJoinedRoom();
    void OnCreateRoomFailed(const net::RequestFailure& failure);

    static void describe(ComponentType<CreateRoomOffline>& t);

private:
    void showState();
    // Every button of the scene clickable again (a refused mission request).
    void releaseButtons();

    std::vector<ComponentRef<Button>> disabled_; // what a click turned off
};

} // namespace brix
