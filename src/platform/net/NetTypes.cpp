/*
 * Converts the shared enums to text, and regions back from text or number, and cleans outside text
 * for logs. The name functions return string literals and fall back to "?" for a value with no
 * enumerator. The region parsers instead return nullopt, so bad input cannot become a Region.
 */
#include "platform/net/NetTypes.h"

namespace brix::net {

const char* regionToken(Region r) {
    switch (r) {
    case Region::Eu:
        return "eu";
    case Region::Us:
        return "us";
    case Region::Asia:
        return "asia";
    case Region::Jp:
        return "jp";
    case Region::Au:
        return "au";
    case Region::Ru:
        return "ru";
    }
    return "?";
}

// Compares against regionToken's own output, so the two cannot drift apart. The match is exact:
// "EU" and the fallback "?" both give nullopt. A new region must be added to this list and to the
// one in regionFromCode.
std::optional<Region> regionFromToken(std::string_view token) {
    for (Region r : {Region::Eu, Region::Us, Region::Asia, Region::Jp, Region::Au, Region::Ru})
        if (token == regionToken(r)) return r;
    return std::nullopt;
}

// Region numbers have gaps, so a range check would not do: 3 gives Jp and 5 gives Au, but 4 gives
// nullopt.
std::optional<Region> regionFromCode(uint8_t code) {
    for (Region r : {Region::Eu, Region::Us, Region::Asia, Region::Jp, Region::Au, Region::Ru})
        if (code == static_cast<uint8_t>(r)) return r;
    return std::nullopt;
}

// A target missing from this list counts as unbuffered, so a new buffered kind must be added here.
// AllViaServer is not buffered, although it too goes through the server.
bool isBuffered(RpcTarget t) {
    return t == RpcTarget::AllBuffered || t == RpcTarget::OthersBuffered ||
           t == RpcTarget::AllBufferedViaServer;
}

const char* rpcTargetName(RpcTarget t) {
    switch (t) {
    case RpcTarget::All:
        return "All";
    case RpcTarget::Others:
        return "Others";
    case RpcTarget::MasterClient:
        return "MasterClient";
    case RpcTarget::AllBuffered:
        return "AllBuffered";
    case RpcTarget::OthersBuffered:
        return "OthersBuffered";
    case RpcTarget::AllViaServer:
        return "AllViaServer";
    case RpcTarget::AllBufferedViaServer:
        return "AllBufferedViaServer";
    case RpcTarget::Player:
        return "Player";
    }
    return "?";
}

const char* errorCodeName(ErrorCode c) {
    switch (c) {
    case ErrorCode::None:
        return "None";
    case ErrorCode::ProtocolError:
        return "ProtocolError";
    case ErrorCode::UnsupportedProtocol:
        return "UnsupportedProtocol";
    case ErrorCode::InvalidRegion:
        return "InvalidRegion";
    case ErrorCode::InvalidArgument:
        return "InvalidArgument";
    case ErrorCode::NotConnected:
        return "NotConnected";
    case ErrorCode::AlreadyInRoom:
        return "AlreadyInRoom";
    case ErrorCode::NotInRoom:
        return "NotInRoom";
    case ErrorCode::RoomNameTaken:
        return "RoomNameTaken";
    case ErrorCode::RoomNotFound:
        return "RoomNotFound";
    case ErrorCode::RoomFull:
        return "RoomFull";
    case ErrorCode::RoomClosed:
        return "RoomClosed";
    case ErrorCode::WrongPassword:
        return "WrongPassword";
    case ErrorCode::AlreadyJoined:
        return "AlreadyJoined";
    case ErrorCode::NoRejoinSlot:
        return "NoRejoinSlot";
    case ErrorCode::NotAuthorized:
        return "NotAuthorized";
    case ErrorCode::NotMaster:
        return "NotMaster";
    case ErrorCode::ConditionFailed:
        return "ConditionFailed";
    case ErrorCode::InvalidViewId:
        return "InvalidViewId";
    case ErrorCode::ViewIdInUse:
        return "ViewIdInUse";
    case ErrorCode::UnknownObject:
        return "UnknownObject";
    case ErrorCode::UnknownPlayer:
        return "UnknownPlayer";
    case ErrorCode::LimitExceeded:
        return "LimitExceeded";
    case ErrorCode::Unavailable:
        return "Unavailable";
    }
    // The codes run from 0 to 23, so 24 is the first value to land here.
    return "?";
}

const char* disconnectCauseName(DisconnectCause c) {
    switch (c) {
    case DisconnectCause::None:
        return "None";
    case DisconnectCause::ClientDisconnect:
        return "ClientDisconnect";
    case DisconnectCause::ConnectionLost:
        return "ConnectionLost";
    case DisconnectCause::ServerClosed:
        return "ServerClosed";
    case DisconnectCause::SwitchedOffline:
        return "SwitchedOffline";
    }
    return "?";
}

std::string printable(std::string_view s) {
    // Cutting before the scan bounds the work for long input; shorter or empty text is copied
    // whole.
    std::string out(s.substr(0, 100));
    // Where char is signed, byte 0xC3 is -61 and would pass the below-0x20 test. The unsigned cast
    // keeps such UTF-8 bytes unchanged, while a line break in "a\nb" gives "a?b" and cannot start
    // a new log line.
    for (char& ch : out)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
    return out;
}

} // namespace brix::net
