// Rich-text tags in shown text: <b>, <i>, <color=#RRGGBB> (or #RRGGBBAA, or a colour name such
// as red), <size=N> and their closing forms. The text is split into runs of plain text, each
// with the colour and size in force; a '<' that opens no known tag is shown as it is. Used by
// the painter to draw and by its metrics to measure, so tags take no room.
#pragma once

#include "platform/math/Color.h"

#include <string_view>

namespace brix::window {

struct TextRun {
    std::string_view text;
    Color color;
    float size = 0;
};

// Reads a tag at the start of `s` ("<color=red>"): its length and what it does, or 0 when `s`
// does not start with a known tag.
struct RichTag {
    enum Kind { None, Style, Color, ColorEnd, Size, SizeEnd } kind = None;
    size_t length = 0;
    brix::Color color;
    float size = 0;
};
RichTag readRichTag(std::string_view s);

// Calls f(TextRun) for each run of `text` in order.
template <class F> void forEachRun(std::string_view text, Color base, float size, F&& f) {
    constexpr int kDepth = 8;
    Color colors[kDepth] = {base};
    float sizes[kDepth] = {size};
    int ci = 0, si = 0;
    size_t start = 0, i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const RichTag tag = readRichTag(text.substr(i));
        if (tag.kind == RichTag::None) {
            ++i;
            continue;
        }
        if (i > start) f(TextRun{text.substr(start, i - start), colors[ci], sizes[si]});
        switch (tag.kind) {
        case RichTag::Color:
            if (ci + 1 < kDepth)
                colors[++ci] = Color(tag.color.r, tag.color.g, tag.color.b, tag.color.a * base.a);
            break;
        case RichTag::ColorEnd:
            if (ci > 0) --ci;
            break;
        case RichTag::Size:
            if (si + 1 < kDepth) sizes[++si] = tag.size;
            break;
        case RichTag::SizeEnd:
            if (si > 0) --si;
            break;
        default:
            break;
        }
        i += tag.length;
        start = i;
    }
    if (start < text.size()) f(TextRun{text.substr(start), colors[ci], sizes[si]});
}

} // namespace brix::window
