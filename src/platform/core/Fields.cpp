/*
 * Reads typed values out of JSON data for component and record fields. FieldValue is a thin view
 * of a JSON node, and its as... methods answer wrong kinds with a neutral value instead of an
 * error. The functions in fields build on it: they check the kind first, report a mismatch through
 * the FieldContext and return false, and otherwise store the result. The codecs in the header call
 * these functions, so the JSON library is needed only here. Object paths are only read here as
 * text; the codecs hand them to the context, which resolves them later.
 */
#include "platform/core/Fields.h"

#include "platform/core/Component.h"
#include "platform/core/FieldJson.h"
#include "platform/core/GameObject.h"

#include <cmath>

namespace brix {

using nlohmann::json;

namespace {
const json& node(const FieldValue& v) {
    return detail::FieldJson::node(v);
}
// The view keeps the address of j, so j has to be a node inside a document that outlives the view,
// not a temporary.
FieldValue wrap(const json& j) {
    return detail::FieldJson::wrap(j);
}
} // namespace

bool FieldValue::isNull() const {
    return node(*this).is_null();
}
bool FieldValue::isBool() const {
    return node(*this).is_boolean();
}
bool FieldValue::isNumber() const {
    return node(*this).is_number();
}
// Goes by how the number is stored, not its value: 3 is an integer, while 3.0 is parsed as
// floating point and is not.
bool FieldValue::isInteger() const {
    return node(*this).is_number_integer();
}
bool FieldValue::isString() const {
    return node(*this).is_string();
}
bool FieldValue::isArray() const {
    return node(*this).is_array();
}
bool FieldValue::isObject() const {
    return node(*this).is_object();
}
bool FieldValue::asBool() const {
    return node(*this).is_boolean() && node(*this).get<bool>();
}
// The library counts unsigned numbers as integers too, so they are picked out first. A
// floating-point value is cut toward zero, 2.9 giving 2; readInt does not get that far, as it
// refuses such values beforehand.
int64_t FieldValue::asInt() const {
    if (node(*this).is_number_unsigned()) return static_cast<int64_t>(node(*this).get<uint64_t>());
    if (node(*this).is_number_integer()) return node(*this).get<int64_t>();
    if (node(*this).is_number_float()) return static_cast<int64_t>(node(*this).get<double>());
    return 0;
}
double FieldValue::asDouble() const {
    return node(*this).is_number() ? node(*this).get<double>() : 0.0;
}
std::string FieldValue::asString() const {
    return node(*this).is_string() ? node(*this).get<std::string>() : std::string();
}
// The library's own size() gives 1 for a string or number. Here these count as 0, so only arrays
// and objects have elements to loop over.
size_t FieldValue::size() const {
    return node(*this).is_array() || node(*this).is_object() ? node(*this).size() : 0;
}
// No bounds check: the caller must have an array and keep i below size().
FieldValue FieldValue::at(size_t i) const {
    return wrap(node(*this)[i]);
}
bool FieldValue::has(std::string_view key) const {
    return node(*this).is_object() && node(*this).contains(key);
}
// Throws when the key is absent, so callers take the key from keys() or ask has() first.
FieldValue FieldValue::member(std::string_view key) const {
    return wrap(node(*this).at(std::string(key)));
}
// The library keeps object keys sorted, so the order is alphabetical, not that of the data. With
// several bad keys, this decides which error is reported first.
std::vector<std::string> FieldValue::keys() const {
    std::vector<std::string> out;
    if (node(*this).is_object())
        for (auto it = node(*this).begin(); it != node(*this).end(); ++it)
            out.push_back(it.key());
    return out;
}
// The texts carry their article because callers append them straight after "found ".
const char* FieldValue::kindName() const {
    switch (node(*this).type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a number";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    default:
        return "an unsupported value";
    }
}

namespace fields {

// Strict on purpose of kind: 0, 1 and "true" are refused, and out keeps its value on failure.
bool readBool(FieldValue v, bool& out, FieldContext& ctx) {
    if (!v.isBool()) {
        ctx.error(std::string("expected true or false, found ") + v.kindName());
        return false;
    }
    out = v.asBool();
    return true;
}

// Both bounds are inclusive. The integer codec passes the limits of the member's type, so 200 for
// an int8_t fails against -128..127 instead of being cut down, and out is left alone.
bool readInt(FieldValue v, int64_t& out, int64_t lo, int64_t hi, FieldContext& ctx) {
    if (!v.isInteger()) {
        ctx.error(std::string("expected an integer, found ") + v.kindName());
        return false;
    }
    int64_t x = v.asInt();
    if (x < lo || x > hi) {
        ctx.error("integer " + std::to_string(x) + " out of range " + std::to_string(lo) + ".." +
                  std::to_string(hi));
        return false;
    }
    out = x;
    return true;
}

// Integers pass as well, so 3 is as good as 3.0 for a floating-point field.
bool readDouble(FieldValue v, double& out, FieldContext& ctx) {
    if (!v.isNumber()) {
        ctx.error(std::string("expected a number, found ") + v.kindName());
        return false;
    }
    out = v.asDouble();
    return true;
}

bool readString(FieldValue v, std::string& out, FieldContext& ctx) {
    if (!v.isString()) {
        ctx.error(std::string("expected a string, found ") + v.kindName());
        return false;
    }
    out = v.asString();
    return true;
}

// out must have room for maxCount consecutive floats. How many were written is not returned; the
// colour codec, which allows 3 to 4, looks at v.size() to fill in alpha. Values are stored as they
// are read, so [1, "a", 3] fails with out[0] already set to 1.
bool readFloats(FieldValue v, float* out, size_t minCount, size_t maxCount, FieldContext& ctx) {
    if (!v.isArray() || v.size() < minCount || v.size() > maxCount) {
        std::string want = minCount == maxCount
                               ? std::to_string(minCount)
                               : std::to_string(minCount) + " to " + std::to_string(maxCount);
        ctx.error("expected an array of " + want + " numbers, found " +
                  (v.isArray() ? std::to_string(v.size()) + " elements" : std::string(v.kindName())));
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v.at(i).isNumber()) {
            ctx.error("element " + std::to_string(i) + " is not a number");
            return false;
        }
        out[i] = static_cast<float>(v.at(i).asDouble());
    }
    return true;
}

bool readTemplate(FieldValue v, TemplateRef& out, FieldContext& ctx) {
    if (v.isNull()) {
        out = {};
        return true;
    }
    std::string path;
    if (!readString(v, path, ctx)) return false;
    // An empty path passes as "no template", like null. Any other path must exist now, so a bad
    // reference shows up at load time and not when it is instantiated.
    if (!path.empty() && !ctx.templateExists(path)) {
        ctx.error("dangling reference: no template '" + path + "'");
        return false;
    }
    out.path = path;
    return true;
}

bool readClip(FieldValue v, AudioClipRef& out, FieldContext& ctx) {
    if (v.isNull()) {
        out.reset();
        return true;
    }
    if (v.isString()) { // the path of a sound resource
        std::string path = v.asString();
        if (!path.empty()) return readAsset(path, out, ctx);
        out.reset();
        return true;
    }
    if (!v.isObject()) {
        ctx.error(std::string("expected an audio clip {\"name\", \"length\"} or a sound path, found ") +
                  v.kindName());
        return false;
    }
    // Built aside and handed to out only at the end, so a bad key or value leaves the previous
    // clip in place. Keys that are absent keep their defaults: {} gives a nameless clip of length
    // 0.
    auto clip = std::make_shared<AudioClip>();
    for (const std::string& k : v.keys()) {
        if (k == "name") {
            if (!readString(v.member(k), clip->name, ctx)) return false;
        } else if (k == "length") {
            double d;
            if (!readDouble(v.member(k), d, ctx)) return false;
            // NaN is not less than 0, so the sign test alone would let it through; isfinite stops
            // it along with infinity.
            if (d < 0.0 || !std::isfinite(d)) {
                ctx.error("clip length must be a finite number >= 0");
                return false;
            }
            clip->length = static_cast<float>(d);
        } else {
            ctx.error("unknown audio clip key '" + k + "'");
            return false;
        }
    }
    out = std::move(clip);
    return true;
}

bool readTexture(FieldValue v, TextureRef& out, FieldContext& ctx) {
    if (v.isNull()) {
        out.reset();
        return true;
    }
    auto tex = std::make_shared<Texture>();
    if (v.isString()) {
        // The path of a texture resource; without one the texture is known by that name only.
        std::string path = v.asString();
        // Unlike a clip path, a name with no resource behind it is no error: it falls through to a
        // texture carrying just that name, with size 0 by 0 and the default colour.
        if (!path.empty() && ctx.templateExists(path)) return readAsset(path, out, ctx);
        tex->name = path;
    } else if (v.isObject()) {
        for (const std::string& k : v.keys()) {
            int64_t n = 0;
            if (k == "name") {
                if (!readString(v.member(k), tex->name, ctx)) return false;
            } else if (k == "width" || k == "height") {
                // Accepts 0 to 65536 inclusive, which keeps the cast to int below lossless.
                if (!readInt(v.member(k), n, 0, 1 << 16, ctx)) return false;
                (k == "width" ? tex->width : tex->height) = static_cast<int>(n);
            } else if (k == "color") {
                if (!FieldCodec<Color>::read(v.member(k), tex->color, ctx)) return false;
            } else {
                ctx.error("unknown texture key '" + k + "'");
                return false;
            }
        }
    } else {
        ctx.error(std::string("expected a texture name or object, found ") + v.kindName());
        return false;
    }
    out = std::move(tex);
    return true;
}

// out is overwritten even on failure, then with null. The typed overload in the header passes a
// local pointer, so its caller's reference survives a failed load. That overload casts the result
// to its type unchecked, relying on kind to have selected the right asset.
bool readAsset(const std::string& path, const AssetKind& kind, std::shared_ptr<const void>& out,
               FieldContext& ctx) {
    std::string err;
    out = ctx.loadAsset(path, kind, err);
    if (!out) ctx.error(err);
    return out != nullptr;
}

// Null and "" both come out as an empty path, which the reference codecs take as "no reference"
// and do not defer.
bool readObjectPath(FieldValue v, std::string& path, FieldContext& ctx) {
    if (v.isNull()) {
        path.clear();
        return true;
    }
    return readString(v, path, ctx);
}

// The type test comes in as a function pointer, so the header's template can search an object
// while GameObject is only forward declared there. The first match in component order wins; a null
// object gives nullptr.
Component* findComponentOn(GameObject* obj, bool (*isType)(Component*)) {
    if (!obj) return nullptr;
    for (const auto& c : obj->components())
        if (isType(c.get())) return c.get();
    return nullptr;
}

} // namespace fields
} // namespace brix
