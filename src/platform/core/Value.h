// The typed value carried by named messages, remote calls and replicated property tables.
// A reader asks for the exact type the writer used: an int written as a byte reads only as a byte.
#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace brix {

class GameObject;

// A member of a room, as the room service names it: its actor number (0 = nobody).
struct PlayerRef {
    int actor = 0;
    constexpr bool valid() const { return actor > 0; }
    constexpr bool operator==(const PlayerRef&) const = default;
};

// A weak reference to a scene object; only meaningful inside one client program (never on the wire).
struct ObjectHandle {
    const void* table = nullptr;
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectHandle&) const = default;
};

enum class ValueType : uint8_t {
    Null,
    Int,
    Byte,
    Bool,
    Float,
    Double,
    String,
    Vector,
    Quaternion,
    Player,
    Array,
    Object,
};

const char* valueTypeName(ValueType t);

class Value {
public:
    using Array = std::vector<Value>;

    Value() = default;
    Value(int32_t v) : v_(v) {}
    Value(uint8_t v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(Vec3 v) : v_(v) {}
    Value(Quat v) : v_(v) {}
    Value(PlayerRef v) : v_(v) {}
    Value(Array v) : v_(std::move(v)) {}
    Value(ObjectHandle v) : v_(v) {}

    ValueType type() const { return static_cast<ValueType>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    // Exact-type access: nullptr unless the value holds exactly T.
    template <class T> const T* get() const { return std::get_if<T>(&v_); }
    template <class T> bool is() const { return std::holds_alternative<T>(v_); }

    bool operator==(const Value& o) const { return v_ == o.v_; }

    // Readable form for logs and test output, e.g. 5, 5b, "text", (1, 2, 3).
    std::string toString() const;

private:
    std::variant<std::monostate, int32_t, uint8_t, bool, float, double, std::string, Vec3, Quat, PlayerRef,
                 Array, ObjectHandle>
        v_;
};

template <class T> struct ValueTypeOf;
template <> struct ValueTypeOf<int32_t> { static constexpr ValueType value = ValueType::Int; };
template <> struct ValueTypeOf<uint8_t> { static constexpr ValueType value = ValueType::Byte; };
template <> struct ValueTypeOf<bool> { static constexpr ValueType value = ValueType::Bool; };
template <> struct ValueTypeOf<float> { static constexpr ValueType value = ValueType::Float; };
template <> struct ValueTypeOf<double> { static constexpr ValueType value = ValueType::Double; };
template <> struct ValueTypeOf<std::string> { static constexpr ValueType value = ValueType::String; };
template <> struct ValueTypeOf<Vec3> { static constexpr ValueType value = ValueType::Vector; };
template <> struct ValueTypeOf<Quat> { static constexpr ValueType value = ValueType::Quaternion; };
template <> struct ValueTypeOf<PlayerRef> { static constexpr ValueType value = ValueType::Player; };
template <> struct ValueTypeOf<Value::Array> { static constexpr ValueType value = ValueType::Array; };

// Who sent a remote call, and when (network time in seconds).
struct RpcInfo {
    PlayerRef sender;
    double timestamp = 0.0;
};

} // namespace brix
