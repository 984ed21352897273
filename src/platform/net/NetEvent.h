// The service callbacks, as typed events. RoomClient reports every one of them, in order, through
// its single event sink while it dispatches incoming traffic; the engine binding turns them into
// the callbacks the game's components implement.
#pragma once

#include "platform/core/Value.h"
#include "platform/net/NetTypes.h"

#include <string>
#include <vector>

namespace brix::net {

enum class NetEventKind : uint8_t {
    ConnectedToMaster, // connected (or back from a room) and ready for lobby and room requests
    JoinedLobby,
    LeftLobby,
    RoomListUpdated,
    CreatedRoom,      // followed by JoinedRoom
    JoinedRoom,       // rejoined = true when an earlier slot was resumed
    CreateRoomFailed, // code, reason
    JoinRoomFailed,   // code, reason
    LeftRoom,
    PlayerEntered,           // player (rejoined when it resumed its slot)
    PlayerLeft,              // player; inactive = its slot is kept for a rejoin
    MasterClientSwitched,    // player = the new master
    RoomPropertiesChanged,   // keys
    PlayerPropertiesChanged, // player, keys
    PropertyChangeFailed,    // player (0 = the room's table), keys, code, reason
    PlayerNicknameChanged,   // player
    RequestRefused,          // code, reason, subject: the server refused a request (authority, limits)
    Disconnected,            // cause
};

const char* netEventKindName(NetEventKind k);

struct NetEvent {
    NetEvent() = default;
    explicit NetEvent(NetEventKind k) : kind(k) {}

    NetEventKind kind = NetEventKind::ConnectedToMaster;
    PlayerRef player;
    std::vector<std::string> keys;
    ErrorCode code = ErrorCode::None;
    std::string reason;
    int32_t subject = 0;
    DisconnectCause cause = DisconnectCause::None;
    bool inactive = false;
    bool rejoined = false;
};

} // namespace brix::net
