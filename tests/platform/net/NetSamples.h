// One filled-in instance of every protocol message, with every value type among them: the seeds of
// the codec round-trip test and of the mutation fuzz test.
#pragma once

#include "platform/net/Messages.h"

#include <vector>

namespace brix::net::test {

// The list ends with an array inside an array, so code that walks values recursively has to pass
// through two inner arrays to reach "nested". The spawn, call and state samples below share this
// list, so a value added here is tried in all of them.
inline Value::Array everyValueType() {
    return Value::Array{Value(),
                        Value(int32_t(-7)),
                        Value(uint8_t(200)),
                        Value(true),
                        Value(1.5f),
                        Value(-2.25),
                        Value("text"),
                        Value(Vec3{1, 2, 3}),
                        Value(Quat{0, 0.7071f, 0, 0.7071f}),
                        Value(PlayerRef{3}),
                        Value(Value::Array{Value(int32_t(1)), Value(Value::Array{Value("nested")})})};
}

// The 8 is stored as uint8_t and the 30 as int32_t. That difference has to survive encoding,
// because propertyAs finds a value only under the type it was written with.
inline PropertyTable sampleTable() {
    return PropertyTable{{"GameMode", Value("TDM")},
                         {"MaxZombies", Value(uint8_t(8))},
                         {"RoundKills", Value(int32_t(30))},
                         {"Spawn", Value(Vec3{4, 0, -2})}};
}

// The braces fill the fields by position, so a field inserted in the middle of a message struct
// shifts the values behind it here, and where the types happen to convert this still compiles.
inline std::vector<ClientMessage> sampleClientMessages() {
    CreateRoom create{"Room: TDM",
                      8,
                      true,
                      true,
                      true,
                      30.0f,
                      {"MapName", "GameMode"},
                      sampleTable(),
                      "pw",
                      "Ann [3]",
                      PropertyTable{{"TeamName", Value("Spectators")}},
                      "0123456789abcdef"};
    // Hello stands here twice: once with its fourth field filled and the fifth left out, once with
    // the fourth empty and the fifth filled. Empty content is covered by the second StateEntry and
    // by the Value() under RoundKills.
    return {
        Hello{kProtocolVersion, "V2.0", 1, "0123456789abcdef0123456789abcdef"},
        Hello{kProtocolVersion, "V2.0", 0, "", "fedcba9876543210fedcba9876543210"},
        Goodbye{},
        Ping{12.5},
        JoinLobby{},
        LeaveLobby{},
        create,
        JoinRoom{"Room: TDM", "pw", true, "Bob", PropertyTable{{"Kills", Value(int32_t(0))}}},
        LeaveRoom{true},
        SetProperties{7, 0, sampleTable(), true, PropertyTable{{"RoundKills", Value()}}},
        SetNickname{"Cleo"},
        SetMaster{2},
        SetRoomFlags{SetRoomFlags::Open | SetRoomFlags::MaxPlayers, false, true, 12},
        Spawn{
            {1001, 1002}, "Characters/Team1/Swat", Vec3{1, 2, 3}, Quat{0, 0, 0, 1}, everyValueType(), false},
        Destroy{1001},
        Rpc{1001, "DoDamage", RpcTarget::AllBufferedViaServer, 0, everyValueType()},
        StateStream{9, {StateEntry{1001, everyValueType()}, StateEntry{1002, {}}}}};
}

// The nested structs are built first because they recur: member goes into RoomJoined and again
// into PlayerEntered.
inline std::vector<ServerMessage> sampleServerMessages() {
    RoomInfo info{"Room: TDM", 4,    3,    8,
                  true,        true, true, {{"MapName", Value("Royale")}, {"MaxZombies", Value(uint8_t(4))}}};
    MemberInfo member{2, "Bob", true, PropertyTable{{"Kills", Value(int32_t(5))}}};
    RoomJoined joined{true,        false,         "Room: TDM", 8, true, false,           true, true, 20.0f,
                      {"MapName"}, sampleTable(), {member},    1, 2,    {1001, 1, 2001}, 99.5};
    // In PropertiesRefused the key Team1Score is present with an empty Value. That differs from an
    // empty table and must still differ after decoding.
    return {Welcome{5, "u5", "0123456789abcdef0123456789abcdef", 1.25},
            ErrorReply{ErrorCode::NotAuthorized, uint8_t(ClientKind::Destroy), 1001, "cannot destroy"},
            Pong{1.0, 2.0},
            JoinedLobby{},
            LeftLobby{},
            RoomListUpdate{true, {info}, {"Gone: DM"}},
            joined,
            JoinFailed{false, ErrorCode::WrongPassword, "wrong password"},
            LeftRoom{},
            PlayerEntered{member, true},
            PlayerLeft{2, true},
            MasterChanged{3},
            PropertiesChanged{0, 2, 7, sampleTable()},
            PropertiesRefused{0, 7, ErrorCode::ConditionFailed, "differs",
                              PropertyTable{{"Team1Score", Value()}}},
            NicknameChanged{2, "Bobby"},
            RoomFlagsChanged{false, true, 10},
            Spawned{2, true, {5, 6}, "WaveAI/Normal/Bot", Vec3{0, 1, 0}, Quat{}, everyValueType(), 3.5},
            Destroyed{5},
            RpcCall{2, 4.5, 5, "ApplyDamage", everyValueType()},
            StateRelay{2, 5.0, 11, {StateEntry{2001, everyValueType()}}},
            Redirect{"rooms-2.example.net:7778", "00112233445566778899aabbccddeeff"}};
}

} // namespace brix::net::test
