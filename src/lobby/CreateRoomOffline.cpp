/*
 * Runs one mission button from its first display to the loading of its map. awake() settles the
 * lock, CreateRoom() fills the room's property table, turns off the scene's buttons and sends the
 * request, and the answer comes back as OnJoinedRoom() or OnCreateRoomFailed(). The loading flag
 * ties the two ends together: only the button that sent a request reacts to the answer. Failures
 * end in releaseButtons(), which makes the scene clickable again.
 */
#include "lobby/CreateRoomOffline.h"

#include "lobby/MissionProgress.h"
#include "lobby/room_properties.h"
#include "platform/core/Engine.h"
#include "platform/net/NetBinding.h"
#include "platform/ui/Button.h"

#include <sstream>

namespace brix {

using namespace lobby;

void CreateRoomOffline::describe(ComponentType<CreateRoomOffline>& t) {
    t.field("lockIcon", &CreateRoomOffline::lockIcon)
        .field("completedIcon", &CreateRoomOffline::completedIcon)
        .field("isLocked", &CreateRoomOffline::isLocked)
        .field("uniqueID", &CreateRoomOffline::uniqueID)
        .field("nextMissionID", &CreateRoomOffline::nextMissionID)
        .field("mapName", &CreateRoomOffline::mapName)
        .field("kills", &CreateRoomOffline::kills)
        .field("zombies", &CreateRoomOffline::zombies)
        .field("AIAllowed", &CreateRoomOffline::AIAllowed)
        .field("WepsAllowed", &CreateRoomOffline::WepsAllowed)
        .message("CreateRoom", &CreateRoomOffline::CreateRoom)
        .message("OnJoinedRoom", &CreateRoomOffline::OnJoinedRoom)
        .message("OnCreateRoomFailed", &CreateRoomOffline::OnCreateRoomFailed);
}

void CreateRoomOffline::awake() {
    // Offline rooms remove a leaving player's objects (RoomOptions::cleanupOnLeave, set per room).
    if (NetBinding* b = NetBinding::of(engine())) b->client().setOfflineMode(true);
    // A scene value of false skips the store, so that mission stays open. A value of true is
    // replaced by the store's answer, and an empty uniqueID counts as locked.
    if (isLocked) isLocked = !isMissionUnlocked(prefs(), uniqueID);
    showState();
}

// Redraws from isLocked as awake() left it, but reads completion from the store on each call.
// releaseButtons() relies on this to put every mission button back into its own state.
void CreateRoomOffline::showState() {
    Button* button = getComponent<Button>();
    GameObject* label = gameObject().child(0);
    if (!isLocked) {
        isCompleted = isMissionCompleted(prefs(), uniqueID);
        if (GameObject* l = lockIcon.get()) l->setActive(false);
        if (button) button->interactable = true;
        if (isCompleted) {
            if (GameObject* c = completedIcon.get()) c->setActive(true);
        } else {
            if (GameObject* c = completedIcon.get()) c->setActive(false);
            if (label) label->setActive(true);
        }
    } else {
        // No pointer handler of its own to remove here: a button that is not interactable takes no press.
        if (label) label->setActive(false);
        if (GameObject* l = lockIcon.get()) l->setActive(true);
        if (button) button->interactable = false;
        if (GameObject* c = completedIcon.get()) c->setActive(false);
    }
}

void CreateRoomOffline::CreateRoom() {
    NetBinding* b = NetBinding::of(engine());
    // loading stops a second press while a request is pending. isLocked is tested here too,
    // because the "CreateRoom" message does not depend on the button being interactable.
    if (!b || loading || isLocked) return;
    net::RoomOptions options;
    net::PropertyTable& p = options.properties;
    p[RoomProps::GameMode] = Value(GameModes::DM);
    p[RoomProps::Map] = Value(mapName);
    p[RoomProps::RoundKills] = Value(static_cast<int32_t>(kills));
    p[RoomProps::Password] = Value(std::string());
    p[RoomProps::AIAllowed] = Value(AIAllowed);
    p[RoomProps::MaxBots] = botCountValue(zombies);
    p[RoomProps::WeaponsAllowed] = Value(WepsAllowed);
    p[RoomProps::MapUID] = Value(uniqueID);
    p[RoomProps::NextMapUID] = Value(nextMissionID);
    options.maxPlayers = 1;
    options.cleanupOnLeave = true;
    options.lobbyKeys = offlineLobbyKeys();

    // Only buttons that were interactable are recorded, so releaseButtons() does not switch on one
    // that was already off for another reason.
    disabled_.clear();
    for (Button* other : engine().findObjectsOfType<Button>(true))
        if (other->interactable) {
            other->interactable = false;
            disabled_.emplace_back(other);
        }
    // Set before the request goes out, because both answer handlers ignore whatever arrives while
    // it is false.
    loading = true;
    log().info("Offline Weapons Allowed (" + WepsAllowed + ")");

    // The stream's default precision keeps six significant digits: a draw of 1234567890 gives
    // "Offline1.23457e+09".
    std::ostringstream name;
    name << "Offline" << random().rangeDouble(0.0, 1e10);
    // A request refused on the spot is undone here; a later refusal arrives through
    // OnCreateRoomFailed().
    if (!b->client().createRoom(name.str(), options)) {
        log().error("Failed on creating room: " + b->client().lastError());
        releaseButtons();
    }
}

void CreateRoomOffline::releaseButtons() {
    for (ComponentRef<Button>& other : disabled_)
        if (Button* button = other.get()) button->interactable = true;
    disabled_.clear();
    loading = false;
    // Locked missions stay locked.
    for (CreateRoomOffline* mission : engine().findObjectsOfType<CreateRoomOffline>(true))
        mission->showState();
}

void CreateRoomOffline::OnCreateRoomFailed(const net::RequestFailure&) {
    if (!loading) return;
    log().error("Failed on creating room");
    releaseButtons();
}

void CreateRoomOffline::OnJoinedRoom() {
    if (!loading) return;
    NetBinding* b = NetBinding::of(engine());
    // Paused before the load starts, so that no network message is dispatched to this scene while
    // the map replaces it.
    if (b) b->client().setDispatchPaused(true);
    // When the load is refused, this scene stays: dispatch has to resume, the joined room is left,
    // and the buttons come back for another try. On success loading stays true, so further presses
    // do nothing.
    if (!engine().loadScene(mapName)) {
        if (b) {
            b->client().setDispatchPaused(false);
            b->client().leaveRoom();
        }
        releaseButtons();
    }
}

} // namespace brix
