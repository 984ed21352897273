// The log of one client program, at two levels. Kept in memory (tests read it) and, when an echo
// stream is set, also written there as it happens (the tools echo to stderr).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

enum class LogLevel : uint8_t { Info, Error };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
    int64_t frame = 0;
};

class Log {
public:
    void info(std::string_view text) { add(LogLevel::Info, text); }
    void error(std::string_view text) { add(LogLevel::Error, text); }
    void add(LogLevel level, std::string_view text);

    const std::vector<LogEntry>& entries() const { return entries_; }
    // Number of entries whose text equals `text` exactly / contains `part`.
    size_t count(std::string_view text) const;
    size_t countContaining(std::string_view part) const;
    bool contains(std::string_view part) const { return countContaining(part) > 0; }
    std::vector<std::string> errors() const;
    void clear() { entries_.clear(); }

    // Prefix written before echoed lines (e.g. "[client 2] ").
    void setEcho(std::ostream* os, std::string prefix = {}) {
        echo_ = os;
        prefix_ = std::move(prefix);
    }
    void setFrameSource(std::function<int64_t()> f) { frame_ = std::move(f); }
    // Entries beyond this many drop the oldest; a long match must not grow without bound.
    void setCapacity(size_t n) { capacity_ = n; }

private:
    std::vector<LogEntry> entries_;
    std::ostream* echo_ = nullptr;
    std::string prefix_;
    std::function<int64_t()> frame_;
    size_t capacity_ = 200000;
};

} // namespace brix
