// Data resources that are not object trees: textures, sounds, animation clips. Each is a JSON
// file under the resources whose one member names its kind ({"texture": {...}}); the kind's
// reader turns that member into the shared, immutable value. A platform library adds a kind by
// specialising AssetTraits for its type.
#pragma once

#include <memory>
#include <string>

namespace brix {

class FieldValue;
class FieldContext;

struct AssetKind {
    const char* name; // the file's member that holds the data: "texture", "audio", "animation"
    // Builds the value from that member; `path` is the resource path (names default from it).
    // Errors go to the context; nullptr when the data is bad.
    std::shared_ptr<const void> (*read)(FieldValue data, const std::string& path, FieldContext& ctx);
};

template <class T> struct AssetTraits; // static const AssetKind& kind();

struct Texture;
struct AudioClip;
template <> struct AssetTraits<Texture> { static const AssetKind& kind(); };
template <> struct AssetTraits<AudioClip> { static const AssetKind& kind(); };

// The last part of a resource path: the default name of a sound or a clip.
std::string resourceBaseName(const std::string& path);

} // namespace brix
