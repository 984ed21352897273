// Data-settable fields: how a component's (or record's) member is read from scene and template
// data. Each member type has a FieldCodec; the content loader supplies the FieldContext that
// resolves references after the whole tree exists and reports errors with file, object and field.
#pragma once

#include "platform/core/AssetKind.h"
#include "platform/core/Handles.h"
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace brix {

class GameObject;
class Component;

namespace detail {
struct FieldJson;
}

// A read-only view of one value of the data (a JSON value underneath; the content loader makes
// them through FieldJson.h, so that this header, which every component includes, needs none of
// the JSON library).
class FieldValue {
public:
    bool isNull() const;
    bool isBool() const;
    bool isNumber() const;
    bool isInteger() const;
    bool isString() const;
    bool isArray() const;
    bool isObject() const;
    bool asBool() const;
    int64_t asInt() const;
    double asDouble() const;
    std::string asString() const;
    size_t size() const;
    FieldValue at(size_t i) const;
    bool has(std::string_view key) const;
    FieldValue member(std::string_view key) const;
    std::vector<std::string> keys() const;
    // Short description of the value's kind for error texts ("a string", "an array", ...).
    const char* kindName() const;

private:
    friend struct detail::FieldJson;
    explicit FieldValue(const void* node) : node_(node) {}
    const void* node_; // a nlohmann::json
};

// Supplied by the content loader while it builds one object tree.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // Reports a bad value of the current field; the loader adds file, object path and field name.
    virtual void error(const std::string& message) = 0;
    // Resolves an object path once the whole tree exists; a dangling path is reported as an error.
    virtual void deferObject(const std::string& path, std::function<void(GameObject*)> set) = 0;
    // Whether a template resource exists at this path ("Characters/Team1/Soldier").
    virtual bool templateExists(const std::string& path) = 0;
    // Nested field names for error texts: "Level[2].Level_Kills_Required".
    virtual void pushName(std::string part) = 0;
    virtual void popName() = 0;
    // Loads a data resource named by path in the data (a sound, a texture, a clip); nullptr with
    // `error` set when there is none or it is bad.
    virtual std::shared_ptr<const void> loadAsset(const std::string& path, const AssetKind& /*kind*/,
                                                  std::string& error) {
        error = "no data resource '" + path + "'";
        return nullptr;
    }
};

// Reference to a template resource by path; instantiated through the engine's resources.
struct TemplateRef {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

// Audio clip data: a name and a length in seconds. Headless, nothing is heard.
struct AudioClip {
    std::string name;
    float length = 0.0f;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// A texture is known by name (and size, and a flat colour) only; a window front end may load
// the pixels or draw the colour.
struct Texture {
    std::string name;
    int width = 0, height = 0;
    Color color = Color::white();
};
using TextureRef = std::shared_ptr<const Texture>;

template <class T, class = void> struct FieldCodec; // specialised below for each supported type

// Records with fields: a plain struct with `static void describe(StructType<S>&)`.
template <class S> class StructType {
public:
    template <class M> StructType& field(std::string name, M S::*member);
    struct Member {
        std::string name;
        std::function<bool(S&, FieldValue, FieldContext&)> read;
    };
    std::vector<Member> members;
};

template <class T>
concept DescribedStruct = requires(StructType<T>& t) {
    T::describe(t);
}
&&!std::is_base_of_v<Component, T>;

namespace fields {
bool readBool(FieldValue v, bool& out, FieldContext& ctx);
bool readInt(FieldValue v, int64_t& out, int64_t lo, int64_t hi, FieldContext& ctx);
bool readDouble(FieldValue v, double& out, FieldContext& ctx);
bool readString(FieldValue v, std::string& out, FieldContext& ctx);
bool readFloats(FieldValue v, float* out, size_t minCount, size_t maxCount, FieldContext& ctx);
bool readTemplate(FieldValue v, TemplateRef& out, FieldContext& ctx);
bool readClip(FieldValue v, AudioClipRef& out, FieldContext& ctx);
bool readTexture(FieldValue v, TextureRef& out, FieldContext& ctx);
bool readObjectPath(FieldValue v, std::string& path, FieldContext& ctx);
// The data resource of `kind` at `path` (a texture, sound or clip named in the data); an error
// on the context when there is none.
bool readAsset(const std::string& path, const AssetKind& kind, std::shared_ptr<const void>& out, FieldContext& ctx);
template <class T> bool readAsset(const std::string& path, std::shared_ptr<const T>& out, FieldContext& ctx) {
    std::shared_ptr<const void> a;
    if (!readAsset(path, AssetTraits<T>::kind(), a, ctx)) return false;
    out = std::static_pointer_cast<const T>(a);
    return true;
}
// For component references: finds the component of the type on the object (nullptr if none).
Component* findComponentOn(GameObject* obj, bool (*isType)(Component*));
} // namespace fields

template <> struct FieldCodec<bool> {
    static bool read(FieldValue v, bool& out, FieldContext& c) { return fields::readBool(v, out, c); }
};
template <class I> struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static bool read(FieldValue v, I& out, FieldContext& c) {
        int64_t x;
        if (!fields::readInt(v, x, static_cast<int64_t>(std::numeric_limits<I>::min()),
                             static_cast<int64_t>(std::numeric_limits<I>::max()), c))
            return false;
        out = static_cast<I>(x);
        return true;
    }
};
template <class F> struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static bool read(FieldValue v, F& out, FieldContext& c) {
        double d;
        if (!fields::readDouble(v, d, c)) return false;
        out = static_cast<F>(d);
        return true;
    }
};
// Enums are written as their integer value.
template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(FieldValue v, E& out, FieldContext& c) {
        std::underlying_type_t<E> x;
        if (!FieldCodec<std::underlying_type_t<E>>::read(v, x, c)) return false;
        out = static_cast<E>(x);
        return true;
    }
};
template <> struct FieldCodec<std::string> {
    static bool read(FieldValue v, std::string& out, FieldContext& c) {
        return fields::readString(v, out, c);
    }
};
template <> struct FieldCodec<Vec2> {
    static bool read(FieldValue v, Vec2& out, FieldContext& c) {
        return fields::readFloats(v, &out.x, 2, 2, c);
    }
};
template <> struct FieldCodec<Vec3> {
    static bool read(FieldValue v, Vec3& out, FieldContext& c) {
        return fields::readFloats(v, &out.x, 3, 3, c);
    }
};
// Rotations are written as Euler angles in degrees: [x, y, z].
template <> struct FieldCodec<Quat> {
    static bool read(FieldValue v, Quat& out, FieldContext& c) {
        Vec3 e;
        if (!fields::readFloats(v, &e.x, 3, 3, c)) return false;
        out = Quat::euler(e);
        return true;
    }
};
// Colours: [r, g, b] or [r, g, b, a], channels 0..1.
template <> struct FieldCodec<Color> {
    static bool read(FieldValue v, Color& out, FieldContext& c) {
        Color col;
        if (!fields::readFloats(v, &col.r, 3, 4, c)) return false;
        if (v.size() == 3) col.a = 1.0f;
        out = col;
        return true;
    }
};
template <> struct FieldCodec<Rect> {
    static bool read(FieldValue v, Rect& out, FieldContext& c) {
        return fields::readFloats(v, &out.x, 4, 4, c);
    }
};
template <> struct FieldCodec<TemplateRef> {
    static bool read(FieldValue v, TemplateRef& out, FieldContext& c) {
        return fields::readTemplate(v, out, c);
    }
};
template <> struct FieldCodec<AudioClipRef> {
    static bool read(FieldValue v, AudioClipRef& out, FieldContext& c) { return fields::readClip(v, out, c); }
};
template <> struct FieldCodec<TextureRef> {
    static bool read(FieldValue v, TextureRef& out, FieldContext& c) {
        return fields::readTexture(v, out, c);
    }
};
// Object references are paths from the root of the tree being loaded ("Canvas/Lobby/Panel").
template <> struct FieldCodec<ObjectRef> {
    static bool read(FieldValue v, ObjectRef& out, FieldContext& c) {
        std::string path;
        if (!fields::readObjectPath(v, path, c)) return false;
        out.reset();
        if (!path.empty()) c.deferObject(path, [&out](GameObject* o) { out = ObjectRef(o); });
        return true;
    }
};
// Component references: the path of the object that carries a component of the type.
template <class T> struct FieldCodec<ComponentRef<T>> {
    static bool read(FieldValue v, ComponentRef<T>& out, FieldContext& c) {
        std::string path;
        if (!fields::readObjectPath(v, path, c)) return false;
        out.reset();
        if (path.empty()) return true;
        c.deferObject(path, [&out, &c, path](GameObject* o) {
            Component* found =
                fields::findComponentOn(o, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
            if (!found)
                c.error("object '" + path + "' has no component of the referenced type");
            else
                out = ComponentRef<T>(dynamic_cast<T*>(found));
        });
        return true;
    }
};
template <class E> struct FieldCodec<std::vector<E>> {
    static bool read(FieldValue v, std::vector<E>& out, FieldContext& c) {
        if (!v.isArray()) {
            c.error(std::string("expected an array, found ") + v.kindName());
            return false;
        }
        // Elements may be referenced by deferred resolution: size the vector first, never grow it later.
        out.clear();
        out.resize(v.size());
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i) {
            c.pushName("[" + std::to_string(i) + "]");
            ok = FieldCodec<E>::read(v.at(i), out[i], c) && ok;
            c.popName();
        }
        return ok;
    }
};
template <DescribedStruct S> struct FieldCodec<S> {
    static bool read(FieldValue v, S& out, FieldContext& c) {
        static const StructType<S> type = [] {
            StructType<S> t;
            S::describe(t);
            return t;
        }();
        if (!v.isObject()) {
            c.error(std::string("expected an object, found ") + v.kindName());
            return false;
        }
        bool ok = true;
        for (const std::string& key : v.keys()) {
            const typename StructType<S>::Member* m = nullptr;
            for (const auto& mm : type.members)
                if (mm.name == key) m = &mm;
            if (!m) {
                c.error("unknown field '" + key + "'");
                ok = false;
                continue;
            }
            c.pushName("." + key);
            ok = m->read(out, v.member(key), c) && ok;
            c.popName();
        }
        return ok;
    }
};

template <class S> template <class M> StructType<S>& StructType<S>::field(std::string name, M S::*member) {
    members.push_back({std::move(name), [member](S& s, FieldValue v, FieldContext& c) {
                           return FieldCodec<M>::read(v, s.*member, c);
                       }});
    return *this;
}

template <class T>
concept HasFieldCodec = requires(FieldValue v, T& t, FieldContext& c) {
    FieldCodec<T>::read(v, t, c);
};

} // namespace brix
