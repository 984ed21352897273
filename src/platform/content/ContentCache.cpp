#include "platform/content/ContentCache.h"

#include "platform/content/ContentFile.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace brix {

namespace {

constexpr int kMaxJsonDepth = 64;

// Size and modification time (ns) of a regular file; false when there is none.
bool fileStamp(const std::filesystem::path& p, int64_t& size, int64_t& mtime) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<int64_t>(st.st_size);
    mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

} // namespace

std::shared_ptr<const ContentFile> ContentFile::parse(const std::string& text, const std::string& label,
                                                      std::string& error) {
    auto file = std::make_shared<ContentFile>();
    file->label = label;
    try {
        // Nesting is bounded so that hostile data cannot exhaust the stack.
        nlohmann::json::parser_callback_t guard = [](int depth, nlohmann::json::parse_event_t,
                                                     nlohmann::json&) {
            if (depth > kMaxJsonDepth) throw std::runtime_error("nesting deeper than 64 levels");
            return true;
        };
        file->root = nlohmann::json::parse(text, guard);
    } catch (const std::exception& e) {
        error = label + ": malformed JSON: " + e.what();
        return nullptr;
    }
    return file;
}

ContentCache::ContentCache() = default;
ContentCache::~ContentCache() = default;

ContentCache& ContentCache::shared() {
    static ContentCache cache;
    return cache;
}

std::shared_ptr<const ContentFile> ContentCache::get(const std::filesystem::path& path,
                                                     const std::string& label, std::string& error) {
    int64_t size = 0, mtime = 0;
    if (!fileStamp(path, size, mtime)) {
        error = "cannot read " + path.string();
        return nullptr;
    }
    const std::filesystem::path key = std::filesystem::absolute(path).lexically_normal();
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it != entries_.end() && it->second.size == size && it->second.mtime == mtime)
            return it->second.file;
    }
    // Parsed outside the lock: other files stay readable meanwhile. Two threads that miss the same
    // file at once both parse it, and the later one's copy is kept; either copy is right.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    parses_.fetch_add(1, std::memory_order_relaxed);
    std::shared_ptr<const ContentFile> file = ContentFile::parse(text.str(), label, error);
    if (!file) return nullptr;
    std::lock_guard lock(mutex_);
    entries_[key] = Entry{size, mtime, file};
    return file;
}

} // namespace brix
