/*
 * Turns values and their type tags into text. toString() switches on the tag, which is the index
 * of the variant's active alternative, then dereferences get<T>() without a null check. That holds
 * only while ValueType lists its entries in the same order as the variant's alternatives, so a new
 * type goes at the same place in both and needs a case in both switches here.
 */
#include "platform/core/Value.h"

#include <sstream>

namespace brix {

const char* valueTypeName(ValueType t) {
    switch (t) {
    case ValueType::Null:
        return "null";
    case ValueType::Int:
        return "int32";
    case ValueType::Byte:
        return "byte";
    case ValueType::Bool:
        return "bool";
    case ValueType::Float:
        return "float";
    case ValueType::Double:
        return "double";
    case ValueType::String:
        return "string";
    case ValueType::Vector:
        return "vector";
    case ValueType::Quaternion:
        return "quaternion";
    case ValueType::Player:
        return "player";
    case ValueType::Array:
        return "array";
    case ValueType::Object:
        return "object";
    }
    // Reached only when t holds a number outside the enum.
    return "?";
}

std::string Value::toString() const {
    std::ostringstream os;
    switch (type()) {
    case ValueType::Null:
        os << "null";
        break;
    case ValueType::Int:
        os << *get<int32_t>();
        break;
    case ValueType::Byte:
        // Without the cast the stream would print the byte as a character.
        os << int(*get<uint8_t>()) << 'b';
        break;
    case ValueType::Bool:
        os << (*get<bool>() ? "true" : "false");
        break;
    case ValueType::Float:
        os << *get<float>() << 'f';
        break;
    case ValueType::Double:
        os << *get<double>() << 'd';
        break;
    case ValueType::String:
        os << '"' << *get<std::string>() << '"';
        break;
    case ValueType::Vector:
        os << *get<Vec3>();
        break;
    case ValueType::Quaternion:
        os << *get<Quat>();
        break;
    case ValueType::Player:
        os << "player#" << get<PlayerRef>()->actor;
        break;
    case ValueType::Array: {
        os << '[';
        bool first = true;
        // Elements come back through toString(), so nested arrays keep their own brackets, as in
        // [1, [2b, null]]; an empty array gives [].
        for (const Value& v : *get<Array>()) {
            if (!first) os << ", ";
            first = false;
            os << v.toString();
        }
        os << ']';
        break;
    }
    case ValueType::Object:
        os << "object";
        break;
    }
    return os.str();
}

} // namespace brix
