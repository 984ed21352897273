/*
 * Puts each typed setter through one check; a refused value is reported to the sink or stderr and
 * leaves the key's earlier value in place.
 */
#include "platform/prefs/MemoryPrefsStore.h"

#include <iostream>

namespace brix {

MemoryPrefsStore::MemoryPrefsStore(PrefsErrorSink sink) : sink_(std::move(sink)) {}

void MemoryPrefsStore::store(std::string_view key, PrefValue value) {
    if (std::string why = unstorableReason(value); !why.empty()) {
        std::string text = "settings store: refused to save " + describeKey(key) + ": " + why;
        if (sink_)
            sink_(text);
        else
            std::cerr << text << '\n';
        return;
    }
    table_.set(key, std::move(value));
}

} // namespace brix
