/*
 * Decodes the composite wire types on top of the header's inline primitives. Each read advances
 * one shared position; the first failure is kept and moves that position to the end, so callers
 * can read on and test ok() later. Values and arrays call each other recursively, with a depth
 * that grows by one per nested array.
 */
#include "platform/net/WireReader.h"

#include "platform/net/NetLimits.h"

#include <cstring>

namespace brix::net {

// The reason must not be empty, because ok() takes an empty error_ to mean success.
void WireReader::fail(std::string reason) {
    if (error_.empty()) error_ = std::move(reason);
    pos_ = data_.size(); // nothing more is read once an error is seen
}

bool WireReader::truncated() {
    if (ok()) fail("truncated message");
    return false;
}

bool WireReader::boolean() {
    uint8_t b = u8();
    if (b > 1) fail("bool byte is neither 0 nor 1");
    return b == 1;
}

Vec3 WireReader::vec3() {
    // Separate declarators run in order, so the components are read as x, y, z.
    float x = f32(), y = f32(), z = f32();
    return {x, y, z};
}

Quat WireReader::quat() {
    float x = f32(), y = f32(), z = f32(), w = f32();
    return {x, y, z, w};
}

std::string WireReader::str(size_t maxBytes) {
    size_t n = u16();
    if (!ok()) return {};
    if (n > maxBytes || n > kMaxStringBytes) {
        fail("string of " + std::to_string(n) + " bytes exceeds the limit");
        return {};
    }
    if (!need(n)) return {};
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return s;
}

size_t WireReader::count(size_t minItemBytes) {
    size_t n = u16();
    if (!ok()) return 0;
    if (n > kMaxArrayCount) {
        fail("list of " + std::to_string(n) + " items exceeds the limit");
        return 0;
    }
    // With 3-byte items, a count of 100 needs 300 bytes left; this runs before array() reserves
    // memory.
    if (n * minItemBytes > remaining()) {
        fail("truncated message");
        return 0;
    }
    return n;
}

Value::Array WireReader::array(int depth) {
    Value::Array out;
    if (depth >= kMaxArrayDepth) {
        fail("arrays nested too deeply");
        return out;
    }
    size_t n = count(1);
    out.reserve(n);
    for (size_t i = 0; i < n && ok(); ++i)
        out.push_back(value(depth + 1));
    // A failed list comes back empty, not half filled.
    if (!ok()) out.clear();
    return out;
}

Value WireReader::value(int depth) {
    uint8_t tag = u8();
    if (!ok()) return {};
    switch (static_cast<ValueType>(tag)) {
    case ValueType::Null:
        return {};
    case ValueType::Int:
        return Value(i32());
    case ValueType::Byte:
        return Value(u8());
    case ValueType::Bool:
        return Value(boolean());
    case ValueType::Float:
        return Value(f32());
    case ValueType::Double:
        return Value(f64());
    case ValueType::String:
        return Value(str(kMaxStringBytes));
    case ValueType::Vector:
        return Value(vec3());
    case ValueType::Quaternion:
        return Value(quat());
    case ValueType::Player:
        return Value(PlayerRef{i32()});
    case ValueType::Array:
        return Value(array(depth));
    // The writer refuses object handles, so this tag fails like an unknown one.
    case ValueType::Object:
        break;
    }
    fail("unknown value tag " + std::to_string(tag));
    return {};
}

PropertyTable WireReader::table() {
    PropertyTable t;
    size_t n = count(3); // key length (2) + value tag (1)
    for (size_t i = 0; i < n && ok(); ++i) {
        std::string k = str(kMaxKeyBytes);
        Value v = value();
        // Stops before a half-read pair is inserted.
        if (!ok()) break;
        // emplace keeps the first entry and reports the repeat, which fails the whole table.
        if (!t.emplace(std::move(k), std::move(v)).second) fail("duplicate key in a property table");
    }
    if (!ok()) t.clear();
    return t;
}

} // namespace brix::net
