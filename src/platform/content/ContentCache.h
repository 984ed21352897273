// The parsed content files of the process, shared by every client program: a scene or template
// file is read and parsed once, however many clients load it, and the parsed tree is never
// changed afterwards, so loaders on any thread read it together. Each entry remembers the size
// and modification time of its file; a file rewritten since (by a test or a tool) is parsed anew.
// Files that fail to parse are not kept: each load reports the error again.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace brix {

struct ContentFile;

class ContentCache {
public:
    ContentCache();
    ~ContentCache();
    ContentCache(const ContentCache&) = delete;
    ContentCache& operator=(const ContentCache&) = delete;

    // The cache every content loader uses unless it is given its own.
    static ContentCache& shared();

    // The parsed file at `path`, labelled `label` in errors; nullptr with `error` set when it
    // cannot be read or parsed.
    std::shared_ptr<const ContentFile> get(const std::filesystem::path& path, const std::string& label,
                                           std::string& error);

    // How many times a file was parsed (for tests and tools).
    uint64_t parses() const { return parses_.load(std::memory_order_relaxed); }

private:
    struct Entry {
        int64_t size = -1, mtime = 0;
        std::shared_ptr<const ContentFile> file;
    };

    std::mutex mutex_;
    std::map<std::filesystem::path, Entry> entries_;
    std::atomic<uint64_t> parses_{0};
};

} // namespace brix
