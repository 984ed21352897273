/*
 * Converts text anchors from and to their names through one table, and reads them from data as a
 * name or an integer.
 */
#include "platform/ui/TextAnchor.h"

#include <string>

namespace brix {

namespace {
// Indexed by the enum's number, so the order must match the enumerators in TextAnchor.
constexpr const char* kNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                  "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
constexpr int kCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
} // namespace

const char* textAnchorName(TextAnchor a) {
    int i = static_cast<int>(a);
    return i >= 0 && i < kCount ? kNames[i] : "?";
}

// The match is exact, including case; `out` is left untouched when nothing matches.
bool textAnchorFromName(std::string_view name, TextAnchor& out) {
    for (int i = 0; i < kCount; ++i)
        if (name == kNames[i]) {
            out = static_cast<TextAnchor>(i);
            return true;
        }
    return false;
}

bool FieldCodec<TextAnchor>::read(FieldValue v, TextAnchor& out, FieldContext& c) {
    if (v.isString()) {
        if (textAnchorFromName(v.asString(), out)) return true;
        c.error("unknown text anchor '" + v.asString() + "' (UpperLeft .. LowerRight)");
        return false;
    }
    int64_t n = 0;
    // The upper bound follows the table: nine names allow 0..8, which keeps the cast below on a
    // real enumerator.
    if (!fields::readInt(v, n, 0, kCount - 1, c)) return false;
    out = static_cast<TextAnchor>(n);
    return true;
}

} // namespace brix
