/*
 * Encodes the composite types as the mirror of WireReader: strings and lists get a 16-bit count,
 * and a value gets a tag byte before its payload. Every append goes through room(), which enforces
 * the message limit. A failure doesn't roll back bytes already appended, so the caller must test
 * ok() before using the buffer.
 */
#include "platform/net/WireWriter.h"

#include "platform/net/NetLimits.h"

#include <algorithm>
#include <cstring>

namespace brix::net {

void WireWriter::fail(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
}

// Returns false in every case so that room() can return its result directly; an earlier error is
// left as it is.
bool WireWriter::tooBig(size_t n) {
    // size() counts from where this writer started, so bytes already in the buffer don't use up
    // the limit.
    if (ok() && size() + n > kMaxMessageBytes)
        fail("message exceeds " + std::to_string(kMaxMessageBytes) + " bytes");
    return false;
}

void WireWriter::vec3(Vec3 v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
}

void WireWriter::quat(Quat q) {
    f32(q.x);
    f32(q.y);
    f32(q.z);
    f32(q.w);
}

void WireWriter::str(std::string_view s, size_t maxBytes) {
    if (!ok()) return;
    if (s.size() > maxBytes || s.size() > kMaxStringBytes) {
        fail("string of " + std::to_string(s.size()) + " bytes exceeds the limit of " +
             std::to_string(std::min(maxBytes, kMaxStringBytes)));
        return;
    }
    // The length comes first, low byte first: "hi" becomes 02 00 68 69.
    u16(static_cast<uint16_t>(s.size()));
    if (room(s.size())) out_.insert(out_.end(), s.begin(), s.end());
}

void WireWriter::count(size_t n) {
    if (n > kMaxArrayCount) {
        fail("list of " + std::to_string(n) + " items exceeds " + std::to_string(kMaxArrayCount));
        return;
    }
    u16(static_cast<uint16_t>(n));
}

void WireWriter::array(const Value::Array& a, int depth) {
    // The outermost array has depth 0, the same counting the reader uses, so both ends accept the
    // same nesting.
    if (depth >= kMaxArrayDepth) {
        fail("arrays nested deeper than " + std::to_string(kMaxArrayDepth));
        return;
    }
    count(a.size());
    for (const Value& v : a) {
        if (!ok()) return;
        value(v, depth + 1);
    }
}

void WireWriter::value(const Value& v, int depth) {
    if (!ok()) return;
    ValueType t = v.type();
    // Checked before the tag is written, so a refused handle adds no bytes of its own.
    if (t == ValueType::Object) {
        fail("object handles are local to one client and cannot be sent");
        return;
    }
    u8(static_cast<uint8_t>(t));
    switch (t) {
    case ValueType::Null:
        break;
    case ValueType::Int:
        i32(*v.get<int32_t>());
        break;
    case ValueType::Byte:
        u8(*v.get<uint8_t>());
        break;
    case ValueType::Bool:
        boolean(*v.get<bool>());
        break;
    case ValueType::Float:
        f32(*v.get<float>());
        break;
    case ValueType::Double:
        f64(*v.get<double>());
        break;
    case ValueType::String:
        str(*v.get<std::string>(), kMaxStringBytes);
        break;
    case ValueType::Vector:
        vec3(*v.get<Vec3>());
        break;
    case ValueType::Quaternion:
        quat(*v.get<Quat>());
        break;
    case ValueType::Player:
        i32(v.get<PlayerRef>()->actor);
        break;
    case ValueType::Array:
        array(*v.get<Value::Array>(), depth);
        break;
    case ValueType::Object:
        break;
    }
}

void WireWriter::table(const PropertyTable& t) {
    count(t.size());
    for (const auto& [k, v] : t) {
        if (!ok()) return;
        str(k, kMaxKeyBytes);
        value(v);
    }
}

} // namespace brix::net
