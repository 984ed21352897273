/*
 * Finds out which templates are bots by building each one once and searching the result for the
 * networked bot component. The answers are kept per engine, and a folder's list is made through
 * the per-path test, so the two lookups share their results.
 */
#include "bots/BotKinds.h"

#include "bots/MultiplayerAi.h"
#include "platform/core/Engine.h"

#include <map>

namespace brix::bots {

namespace {
struct Kinds {
    std::map<std::string, std::vector<std::string>, std::less<>> byFolder;
    std::map<std::string, bool, std::less<>> byPath;
};
} // namespace

bool isBotTemplate(Engine& e, const std::string& path) {
    Kinds& k = e.local<Kinds>();
    if (auto it = k.byPath.find(path); it != k.byPath.end()) return it->second;
    bool bot = false;
    if (Resources* res = e.resources(); res && res->hasTemplate(path)) {
        std::string err;
        std::unique_ptr<GameObject> t = res->buildTemplate(e, path, err);
        bot = t && t->getComponentInChildren<MultiplayerAi>(true);
    }
    // A path without a template, or one that fails to build, is kept as false and not tried again.
    k.byPath.emplace(path, bot);
    return bot;
}

const std::vector<std::string>& botTemplatesIn(Engine& e, const std::string& folder) {
    Kinds& k = e.local<Kinds>();
    if (auto it = k.byFolder.find(folder); it != k.byFolder.end()) return it->second;
    std::vector<std::string> names;
    Resources* res = e.resources();
    for (const std::string& path : res ? res->templatesIn(folder) : std::vector<std::string>{})
        if (isBotTemplate(e, path)) names.push_back(path.substr(path.rfind('/') + 1));
    // Map entries do not move when others are added, so the returned reference outlives later
    // lookups.
    return k.byFolder.emplace(folder, std::move(names)).first->second;
}

} // namespace brix::bots
