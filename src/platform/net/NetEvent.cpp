/*
 * Maps each event kind to its enumerator's name as a string literal, so callers get a pointer that
 * stays valid for the whole run and must not free it.
 */
#include "platform/net/NetEvent.h"

namespace brix::net {

// There is no default case, which lets compilers warn when a new kind is added without a name.
const char* netEventKindName(NetEventKind k) {
    switch (k) {
    case NetEventKind::ConnectedToMaster:
        return "ConnectedToMaster";
    case NetEventKind::JoinedLobby:
        return "JoinedLobby";
    case NetEventKind::LeftLobby:
        return "LeftLobby";
    case NetEventKind::RoomListUpdated:
        return "RoomListUpdated";
    case NetEventKind::CreatedRoom:
        return "CreatedRoom";
    case NetEventKind::JoinedRoom:
        return "JoinedRoom";
    case NetEventKind::CreateRoomFailed:
        return "CreateRoomFailed";
    case NetEventKind::JoinRoomFailed:
        return "JoinRoomFailed";
    case NetEventKind::LeftRoom:
        return "LeftRoom";
    case NetEventKind::PlayerEntered:
        return "PlayerEntered";
    case NetEventKind::PlayerLeft:
        return "PlayerLeft";
    case NetEventKind::MasterClientSwitched:
        return "MasterClientSwitched";
    case NetEventKind::RoomPropertiesChanged:
        return "RoomPropertiesChanged";
    case NetEventKind::PlayerPropertiesChanged:
        return "PlayerPropertiesChanged";
    case NetEventKind::PropertyChangeFailed:
        return "PropertyChangeFailed";
    case NetEventKind::PlayerNicknameChanged:
        return "PlayerNicknameChanged";
    case NetEventKind::RequestRefused:
        return "RequestRefused";
    case NetEventKind::Disconnected:
        return "Disconnected";
    }
    // Reached only by a value outside the enumerators, such as 18 cast to the enum, since the
    // kinds run from 0 to 17. Callers therefore never get a null pointer.
    return "?";
}

} // namespace brix::net
