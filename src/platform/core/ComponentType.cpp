/*
 * Holds helpers for component types that need no template: the short name of a C++ type, the
 * message for an argument of the wrong type, and the object behind a handle.
 */
#include "platform/core/ComponentType.h"

#include "platform/core/GameObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace brix::detail {

std::string demangledTypeName(const std::type_info& t) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free. If it fails, the raw type
    // name is used.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                             std::free);
    std::string name = status == 0 && d ? d.get() : t.name();
    // Data names a type without its namespace: "brix::Audio" is "Audio".
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string argTypeError(size_t index, const char* expected, const Value& got) {
    return "argument " + std::to_string(index) + " must be " + expected + ", got " +
           valueTypeName(got.type());
}

GameObject* objectFromHandle(const ObjectHandle& h) {
    return ObjectRef(h).get();
}

} // namespace brix::detail
