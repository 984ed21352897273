/*
 * Recognises one rich-text tag at the start of a string and turns it into a kind, a length to skip
 * and a value. forEachRun calls it at each '<' and treats a result of kind None as ordinary text,
 * so malformed tags stay visible. Nothing is allocated; the parsing works on views of the caller's
 * text.
 */
#include "platform/window/RichText.h"

#include <cctype>
#include <charconv>

namespace brix::window {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes `out` only on success. Names match in lower case only, while hex digits may be either
// case.
bool parseColor(std::string_view v, Color& out) {
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        // Only 6 or 8 digits pass, which keeps the v[i + 1] below in range. "#FF8000" gives 1,
        // 128/255 and 0, with alpha left at 1.
        if (v.size() != 6 && v.size() != 8) return false;
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); i += 2) {
            const int hi = hexDigit(v[i]), lo = hexDigit(v[i + 1]);
            if (hi < 0 || lo < 0) return false;
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {
        {"red", {1, 0, 0}},        {"green", {0, 0.5f, 0}},      {"lime", {0, 1, 0}},
        {"blue", {0, 0, 1}},       {"yellow", {1, 1, 0}},        {"white", {1, 1, 1}},
        {"black", {0, 0, 0}},      {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}},
        {"orange", {1, 0.65f, 0}}, {"cyan", {0, 1, 1}},          {"magenta", {1, 0, 1}},
    };
    for (const Named& n : kNames)
        if (n.name == v) {
            out = n.color;
            return true;
        }
    return false;
}

} // namespace

RichTag readRichTag(std::string_view s) {
    RichTag t;
    const size_t close = s.find('>');
    // The '>' must be at index 24 or less, so a stray '<' in long text does not swallow a distant
    // '>'. In "<color=red>" it is at 10, giving a 9-character body and length 11.
    if (s.size() < 3 || s[0] != '<' || close == std::string_view::npos || close > 24) return t;
    const std::string_view body = s.substr(1, close - 1);
    t.length = close + 1;
    // Styles are recognised so that the tags vanish from the text, but they change neither colour
    // nor size.
    if (body == "b" || body == "/b" || body == "i" || body == "/i") {
        t.kind = RichTag::Style;
    } else if (body == "/color") {
        t.kind = RichTag::ColorEnd;
    } else if (body == "/size") {
        t.kind = RichTag::SizeEnd;
    } else if (body.starts_with("color=")) {
        if (parseColor(body.substr(6), t.color)) t.kind = RichTag::Color;
    } else if (body.starts_with("size=")) {
        const std::string_view n = body.substr(5);
        int v = 0;
        const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
        // The number must fill the whole value and lie in 1..200; "20px" stops early and leaves
        // the tag as plain text.
        if (r.ec == std::errc() && r.ptr == n.data() + n.size() && v > 0 && v <= 200) {
            t.kind = RichTag::Size;
            t.size = static_cast<float>(v);
        }
    }
    // Length was set before the body was understood, so it is taken back for an unknown tag.
    if (t.kind == RichTag::None) t.length = 0;
    return t;
}

} // namespace brix::window
