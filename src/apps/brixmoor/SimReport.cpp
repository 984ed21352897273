/*
 * Writes the report out as text and maps typed room values to JSON by trying one stored type after
 * another.
 */
#include "SimReport.h"

namespace brix::app {

std::string SimReport::dump(int indent) const {
    return doc_.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

SimReport::Json SimReport::valueJson(const Value& v) {
    if (const int32_t* i = v.get<int32_t>()) return *i;
    if (const uint8_t* b = v.get<uint8_t>()) return static_cast<int>(*b);
    if (const bool* b = v.get<bool>()) return *b;
    if (const float* f = v.get<float>()) return *f;
    if (const double* d = v.get<double>()) return *d;
    if (const std::string* s = v.get<std::string>()) return *s;
    if (v.isNull()) return nullptr;
    return v.toString();
}

} // namespace brix::app
