// The arguments the room service's callbacks carry to game code, as typed records. A named message
// carries one Value, so each record turns itself into one (toMessage) and back (fromMessage) here,
// side by side: the binding encodes, a component's handler declares the record as its argument
// type and the message registry decodes it, refusing a value of any other shape.
#pragma once

#include "platform/core/Value.h"
#include "platform/net/NetTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace brix::net {

// A refused create, join or other request: OnCreateRoomFailed, OnJoinRoomFailed, OnRequestRefused.
struct RequestFailure {
    ErrorCode code = ErrorCode::None;
    std::string reason;

    Value toMessage() const;
    static std::optional<RequestFailure> fromMessage(const Value& v);
};

// Keys of a table that changed: OnRoomPropertiesUpdate (player is nobody), OnPlayerPropertiesUpdate.
struct PropertiesUpdate {
    PlayerRef player;
    std::vector<std::string> keys;

    bool has(std::string_view key) const;
    Value toMessage() const;
    static std::optional<PropertiesUpdate> fromMessage(const Value& v);
};

// A refused property write, OnPropertyChangeFailed: the table (nobody = the room's), why, and the
// keys involved, whose local values are the server's again; a refused compare-and-set resends them.
struct PropertyChangeFailure {
    PlayerRef table;
    ErrorCode code = ErrorCode::None;
    std::string reason;
    std::vector<std::string> keys;

    Value toMessage() const;
    static std::optional<PropertyChangeFailure> fromMessage(const Value& v);
};

} // namespace brix::net
