/*
 * Stores entries stamped with the current frame, or 0 without a frame source, echoes them if a
 * stream is set, and searches what is still stored.
 */
#include "platform/core/Log.h"

namespace brix {

void Log::add(LogLevel level, std::string_view text) {
    // Dropping the older half at once makes the costly shift rare: at 200000 entries, 100000 go
    // and no longer count in searches.
    if (entries_.size() >= capacity_)
        entries_.erase(entries_.begin(), entries_.begin() + entries_.size() / 2);
    entries_.push_back({level, std::string(text), frame_ ? frame_() : 0});
    if (echo_) *echo_ << prefix_ << (level == LogLevel::Error ? "error: " : "") << text << '\n';
}

size_t Log::count(std::string_view text) const {
    size_t n = 0;
    for (const LogEntry& e : entries_)
        if (e.text == text) ++n;
    return n;
}

size_t Log::countContaining(std::string_view part) const {
    size_t n = 0;
    for (const LogEntry& e : entries_)
        if (e.text.find(part) != std::string::npos) ++n;
    return n;
}

std::vector<std::string> Log::errors() const {
    std::vector<std::string> out;
    for (const LogEntry& e : entries_)
        if (e.level == LogLevel::Error) out.push_back(e.text);
    return out;
}

} // namespace brix
