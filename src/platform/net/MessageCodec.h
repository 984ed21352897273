// The binary wire codec of the room service: every message of Messages.h to bytes and back.
// Layout: one kind byte, then the fields in declaration order, little-endian; strings and lists carry
// a 16-bit length; values carry a one-byte type tag (the exact type the writer used). Decoding reads
// the whole message into a fresh struct and fails on any truncation, over-long field, unknown tag,
// out-of-range enum or trailing byte, so a caller never acts on a partial message. The server, the
// client and every transport call it; tests and the fuzz target feed it garbage.
#pragma once

#include "platform/net/Messages.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace brix::net {

// Replace `out` with the encoding of `msg`. On failure `out` is left empty and `error` (when given)
// says why: an object handle among the values, a string or list over its limit, a message over
// kMaxMessageBytes.
bool encodeMessage(const ClientMessage& msg, std::vector<uint8_t>& out, std::string* error = nullptr);
bool encodeMessage(const ServerMessage& msg, std::vector<uint8_t>& out, std::string* error = nullptr);

// The same for one alternative, without building a variant first (no copy on hot paths).
template <class T> bool encodeOne(const T& msg, std::vector<uint8_t>& out, std::string* error = nullptr);

// What the server relays most, encoded straight from the received fields (no copy of the arguments).
bool encodeRpcCall(int32_t sender, double timestamp, int32_t viewId, const std::string& method,
                   const Value::Array& args, std::vector<uint8_t>& out, std::string* error = nullptr);
bool encodeStateRelay(int32_t sender, double timestamp, uint32_t sequence,
                      const std::vector<StateEntry>& entries, std::vector<uint8_t>& out,
                      std::string* error = nullptr);

// Decode a whole message. Returns false with a reason on any malformed input; `out` is then unspecified.
bool decodeClientMessage(std::span<const uint8_t> bytes, ClientMessage& out, std::string& error);
bool decodeServerMessage(std::span<const uint8_t> bytes, ServerMessage& out, std::string& error);

// The kind byte of an encoded message, or 0 for an empty buffer.
inline uint8_t peekKind(std::span<const uint8_t> bytes) {
    return bytes.empty() ? 0 : bytes[0];
}

} // namespace brix::net
