// Hard limits of the room service. The codec refuses messages that break the wire limits and the
// server refuses requests that break the room limits, so no input can make either side allocate
// without bound. Names are capped in UTF-8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brix::net {

inline constexpr uint16_t kProtocolVersion = 4;

// Wire limits.
inline constexpr size_t kMaxMessageBytes = size_t{1} << 20; // any single message
inline constexpr size_t kMaxStringBytes = 32 * 1024;        // a string value
inline constexpr size_t kMaxArrayCount = 4096;              // elements of one array or list
inline constexpr int kMaxArrayDepth = 8;                    // nested arrays inside a value

// Names.
inline constexpr size_t kMaxRoomNameBytes = 100;
inline constexpr size_t kMaxNicknameBytes = 64;
inline constexpr size_t kMaxUserIdBytes = 64;
inline constexpr size_t kSessionTokenRandomBytes = 16; // 128 bits, sent as 32 hex digits
inline constexpr size_t kMaxSessionTokenBytes = 2 * kSessionTokenRandomBytes;
inline constexpr size_t kMaxPasswordBytes = 64;
inline constexpr size_t kMaxGameVersionBytes = 32;
inline constexpr size_t kMaxKeyBytes = 64;       // property keys and lobby-visible keys
inline constexpr size_t kMaxMethodBytes = 64;    // remote-call method names
inline constexpr size_t kMaxResourceBytes = 256; // spawn resource paths
inline constexpr size_t kMaxReasonBytes = 256;   // error texts
inline constexpr size_t kTicketRandomBytes = 16;  // a redirect's ticket: 128 bits, as 32 hex digits
inline constexpr size_t kMaxTicketBytes = 2 * kTicketRandomBytes;
inline constexpr size_t kMaxCreationIdBytes = 32;
inline constexpr size_t kMaxAddressBytes = 260; // "host:port" of a server

// Room limits.
inline constexpr int kMaxRoomSlots = 128; // members incl. inactive; maxPlayers 0 means this
inline constexpr size_t kMaxRoomPropertyKeys = 256;
inline constexpr size_t kMaxRoomPropertyBytes = 64 * 1024; // encoded size of the room table
inline constexpr size_t kMaxPlayerPropertyKeys = 64;
inline constexpr size_t kMaxPlayerPropertyBytes = 4 * 1024; // encoded size of one player's table
inline constexpr size_t kMaxLobbyKeys = 32;
inline constexpr size_t kMaxViewsPerSpawn = 16;
inline constexpr float kMaxRejoinSeconds = 3600.0f;

// What the replay log of a room may hold. Calls and spawns have separate budgets, and each member
// has its own share of both, so no member's traffic can keep another member's body, or the master's
// room objects, from being spawned. The room's total for calls is a multiple of a member's share.
inline constexpr size_t kMaxBufferedCallsPerMember = 2048;
inline constexpr size_t kMaxBufferedCallBytesPerMember = 64 * 1024;
inline constexpr size_t kMaxBufferedCalls = 16384; // of one room, whoever sent them
inline constexpr size_t kMaxBufferedCallBytes = 2u << 20;
inline constexpr size_t kMaxViewsPerMember = 64; // live views of one member's own objects
inline constexpr size_t kMaxSpawnBytesPerMember = 16 * 1024;
inline constexpr size_t kMaxRoomSpawnBytes = 1u << 20; // room-owned objects, spawned by the master

// View ids: each actor owns the block [actor * kViewIdsPerActor + 1, actor * kViewIdsPerActor + 999];
// block 0 belongs to the room: 1..kSceneViewIds are the fixed ids of views placed in scenes, the
// rest goes to room-owned spawns, so a spawn never takes a scene object's id.
inline constexpr int32_t kViewIdsPerActor = 1000;
inline constexpr int32_t kSceneViewIds = 99;
inline constexpr int32_t kMaxActor = 2'000'000; // keeps every view id inside int32
// Every member's share plus the room's own block.
inline constexpr size_t kMaxRoomViews =
    size_t(kMaxRoomSlots) * kMaxViewsPerMember + size_t(kViewIdsPerActor - 1 - kSceneViewIds);

inline constexpr int32_t viewBlockOf(int32_t viewId) {
    return viewId / kViewIdsPerActor;
}
inline constexpr bool isSceneViewId(int32_t viewId) {
    return viewId > 0 && viewId <= kSceneViewIds;
}
inline constexpr bool isValidViewId(int32_t viewId) {
    return viewId > 0 && viewId % kViewIdsPerActor != 0 && viewBlockOf(viewId) <= kMaxActor;
}

} // namespace brix::net
