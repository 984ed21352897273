/*
 * Typed reads over the store that also seed it: a missing key with a usable default is written at
 * once, so later reads and HasKey find it. A missing key without one reads as zero, false or empty
 * text and stays missing.
 */
#include "progression/m_PrefsHandler.h"

namespace brix {

int m_PrefsHandler::GetInt(PrefsStore& s, std::string_view name, int defaultValue) {
    std::string k = key(name);
    if (defaultValue == NoDefault || s.hasKey(k)) return s.getInt(k, 0);
    s.setInt(k, defaultValue);
    return defaultValue;
}

float m_PrefsHandler::GetFloat(PrefsStore& s, std::string_view name, float defaultValue) {
    std::string k = key(name);
    if (defaultValue == static_cast<float>(NoDefault) || s.hasKey(k)) return s.getFloat(k, 0.0f);
    s.setFloat(k, defaultValue);
    return defaultValue;
}

bool m_PrefsHandler::GetBool(PrefsStore& s, std::string_view name, int defaultValue) {
    std::string k = key(name);
    // Only a stored 1 reads as true; a default of 5 would be stored as 5 and read as false.
    if (defaultValue == NoDefault || s.hasKey(k)) return s.getInt(k, 0) == 1;
    s.setInt(k, defaultValue);
    return defaultValue == 1;
}

std::string m_PrefsHandler::GetString(PrefsStore& s, std::string_view name, std::string_view defaultValue) {
    std::string k = key(name);
    // An empty default plays the part of NoDefault here, so it is never written.
    if (defaultValue.empty() || s.hasKey(k)) return s.getString(k, "");
    s.setString(k, defaultValue);
    return std::string(defaultValue);
}

} // namespace brix
