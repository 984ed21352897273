// Where the engine gets scenes and templates from; the content loader implements it. Both
// build detached object trees with every field set and no lifecycle hook run yet; on an error
// they build nothing and say what is wrong (file, object path, field). Data resources (textures,
// sounds, clips) load by path through loadResource<T>.
#pragma once

#include "platform/core/AssetKind.h"

#include <memory>
#include <string>
#include <vector>

namespace brix {

class Engine;
class GameObject;

class Resources {
public:
    virtual ~Resources() = default;
    virtual bool hasScene(const std::string& name) = 0;
    virtual bool hasTemplate(const std::string& path) = 0;
    virtual bool buildScene(Engine& engine, const std::string& name,
                            std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) = 0;
    virtual std::unique_ptr<GameObject> buildTemplate(Engine& engine, const std::string& path,
                                                      std::string& error) = 0;
    // The tree Engine::instantiate puts into the scene: buildTemplate's, except that a template
    // marked cosmetic (a spent shell, an impact's dust and sound) is not built for an engine no
    // screen shows: nullptr with `error` left empty.
    virtual std::unique_ptr<GameObject> buildInstance(Engine& engine, const std::string& path,
                                                      std::string& error);
    // The object templates directly inside a resource folder ("WaveAI/Normal"), as resource
    // paths in name order; data resources (sounds, clips) and subfolders are left out. Empty
    // for a folder that does not exist.
    virtual std::vector<std::string> templatesIn(const std::string& /*folder*/) { return {}; }
    // The data resource of `kind` at `path`, shared and cached; nullptr with `error` set when
    // there is none or it is bad.
    virtual std::shared_ptr<const void> loadAsset(const std::string& path, const AssetKind& /*kind*/,
                                                  std::string& error) {
        error = "no data resource '" + path + "'";
        return nullptr;
    }
};

// Loads a data resource by path through the engine's resources. A missing or bad resource is
// an error in the client's log and a null result.
std::shared_ptr<const void> loadAsset(Engine& engine, const std::string& path, const AssetKind& kind);
template <class T> std::shared_ptr<const T> loadResource(Engine& engine, const std::string& path) {
    return std::static_pointer_cast<const T>(loadAsset(engine, path, AssetTraits<T>::kind()));
}

} // namespace brix
