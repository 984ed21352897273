// Where text sits in its rectangle, shared by the retained Text widget and the immediate-mode
// GUI styles. Written in data either as its name ("MiddleCenter") or as its number (0..8).
#pragma once

#include "platform/core/Fields.h"

#include <string_view>

namespace brix {

enum class TextAnchor : int {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

const char* textAnchorName(TextAnchor a);
// False when `name` names no anchor.
bool textAnchorFromName(std::string_view name, TextAnchor& out);

template <> struct FieldCodec<TextAnchor> {
    static bool read(FieldValue v, TextAnchor& out, FieldContext& c);
};

} // namespace brix
