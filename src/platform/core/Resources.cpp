// Loading data resources by path, and the two kinds the core knows: textures and sounds.
#include "platform/core/Resources.h"

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"

namespace brix {

// This default makes no exception for cosmetic templates, so a loader that skips them has to
// override it.
std::unique_ptr<GameObject> Resources::buildInstance(Engine& engine, const std::string& path, std::string& error) {
    return buildTemplate(engine, path, error);
}

namespace {

std::shared_ptr<const void> readTextureAsset(FieldValue v, const std::string& path, FieldContext& ctx) {
    if (!v.isObject()) {
        ctx.error(std::string("a texture must be an object, found ") + v.kindName());
        return nullptr;
    }
    TextureRef t;
    if (!fields::readTexture(v, t, ctx)) return nullptr;
    if (!t->name.empty()) return t;
    // A texture is known by its path unless the file names it otherwise.
    auto named = std::make_shared<Texture>(*t);
    // The name goes on a copy, which leaves the object readTexture handed out unchanged.
    named->name = path;
    return named;
}

std::shared_ptr<const void> readAudioAsset(FieldValue v, const std::string& path, FieldContext& ctx) {
    if (!v.isObject()) {
        ctx.error(std::string("a sound must be an object, found ") + v.kindName());
        return nullptr;
    }
    AudioClipRef c;
    if (!fields::readClip(v, c, ctx)) return nullptr;
    if (!c->name.empty()) return c;
    auto named = std::make_shared<AudioClip>(*c);
    // Unlike a texture, a sound takes only the last part of its path: "sfx/door/open" names it
    // "open".
    named->name = resourceBaseName(path);
    return named;
}

} // namespace

const AssetKind& AssetTraits<Texture>::kind() {
    // The static local is built on the first call, and later calls return a reference to the same
    // object.
    static const AssetKind k{"texture", &readTextureAsset};
    return k;
}

const AssetKind& AssetTraits<AudioClip>::kind() {
    static const AssetKind k{"audio", &readAudioAsset};
    return k;
}

std::string resourceBaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    // A path without a slash is returned whole; one ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::shared_ptr<const void> loadAsset(Engine& engine, const std::string& path, const AssetKind& kind) {
    // This reason is logged when the engine has no resources; otherwise a failing loader sets its
    // own.
    std::string err = "no resources";
    std::shared_ptr<const void> a =
        engine.resources() ? engine.resources()->loadAsset(path, kind, err) : nullptr;
    if (!a) engine.log().error("Cannot load " + std::string(kind.name) + " '" + path + "': " + err);
    return a;
}

} // namespace brix
