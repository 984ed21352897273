// Where data values meet the JSON library: wraps a JSON node as a FieldValue and unwraps it
// again. Only the sources that read data files include this (the fields and the content loader),
// so the JSON library's header stays out of the headers every component includes.
#pragma once

#include "platform/core/Fields.h"

#include <nlohmann/json.hpp>

namespace brix::detail {

struct FieldJson {
    static FieldValue wrap(const nlohmann::json& node) { return FieldValue(&node); }
    static const nlohmann::json& node(const FieldValue& v) {
        return *static_cast<const nlohmann::json*>(v.node_);
    }
};

} // namespace brix::detail
