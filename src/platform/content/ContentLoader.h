// Scenes and templates as JSON files under the data directory: scenes at
// data/scenes/<name>.json, templates (resources) at data/resources/<path>.json. Builds detached
// object trees for the engine: objects with name, tag, layer, active flag, transform, children
// and components whose fields are set from the data; references to objects are paths resolved
// once the whole tree exists. Bad input builds nothing and yields one clear error naming the
// file, the object path and the field. Names coming from outside (a room's map name) are
// checked before they become file paths. One loader per client program; the parsed files come
// from a content cache that every loader of the process shares (ContentCache), so a file is parsed
// once however many client programs load it. Data resources (textures, sounds, clips) share the
// resources folder: a file whose one member names its kind ({"texture": {...}}), decoded once per
// loader. A template's root may carry "cosmetic": true, for an object only a person watching
// the client would notice (a spent shell, an impact's dust and sound): Engine::instantiate makes
// it only on a drawn client (buildInstance).
#pragma once

#include "platform/content/ContentCache.h"
#include "platform/content/TemplatePlan.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Resources.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brix {

class ContentLoader : public Resources {
public:
    ContentLoader(std::filesystem::path dataDir, const ComponentRegistry& registry,
                  ContentCache& cache = ContentCache::shared());
    ~ContentLoader() override;

    bool hasScene(const std::string& name) override;
    bool hasTemplate(const std::string& path) override;
    bool buildScene(Engine& engine, const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                    std::string& error) override;
    std::unique_ptr<GameObject> buildTemplate(Engine& engine, const std::string& path,
                                              std::string& error) override;
    std::shared_ptr<const void> loadAsset(const std::string& path, const AssetKind& kind,
                                          std::string& error) override;
    std::vector<std::string> templatesIn(const std::string& folder) override;
    std::unique_ptr<GameObject> buildInstance(Engine& engine, const std::string& path,
                                              std::string& error) override;

    // Builds a scene from JSON text, labelled `file` in errors (for tests and tools).
    bool buildSceneText(Engine& engine, const std::string& text, const std::string& file,
                        std::vector<std::unique_ptr<GameObject>>& roots, std::string& error);
    // Adds or replaces a template from JSON text (for tests): `path` as a resource path.
    bool addTemplateText(const std::string& path, const std::string& text, std::string& error);

    // Whether a scene name or resource path is safe to turn into a file path: letters, digits,
    // space, '_', '-', '.', and '/' between parts; no empty, "." or ".." parts; not absolute.
    static bool isSafeName(const std::string& name);

    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    using File = ContentFile;
    std::shared_ptr<const File> load(const std::string& kind, const std::string& name, std::string& error);
    bool buildSceneFile(Engine& engine, const File& file, std::vector<std::unique_ptr<GameObject>>& roots,
                        std::string& error);
    std::unique_ptr<GameObject> buildTemplateNested(Engine& engine, const std::string& path,
                                                    std::string& error, int nesting);
    std::unique_ptr<GameObject> buildTemplateFile(Engine& engine, const std::string& path,
                                                  const std::shared_ptr<const File>& file, std::string& error,
                                                  int nesting);

    friend class TreeBuilder;
    std::filesystem::path dataDir_;
    const ComponentRegistry& registry_;
    ContentCache& shared_;
    // The files this loader has used (and the templates added from text), by kind/name.
    std::map<std::string, std::shared_ptr<const File>> cache_;
    std::unordered_map<std::string, std::shared_ptr<const File>> templates_; // cache_'s resources, by path
    std::unordered_set<std::string> templateFiles_; // template paths found on disk
    std::unordered_map<std::string, std::shared_ptr<const void>> assets_; // "<kind>/<path>"
    // Templates compiled for building (TemplatePlan), by path; nullptr for a file that does not
    // compile, which is built from the file each time.
    std::unordered_map<std::string, std::unique_ptr<TemplatePlan>> plans_;
};

} // namespace brix
