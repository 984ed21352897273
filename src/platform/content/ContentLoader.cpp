/*
 * Turns named JSON files under the data directory, or JSON given as text, into scene roots,
 * template objects and typed resources. A name is checked, then resolved through this loader's own
 * maps and after that the shared cache; the parsed tree goes to a TreeBuilder, or to the reader of
 * an asset kind. Templates are first built from a compiled plan and from the tree when that fails.
 * The maps of files, plans and assets depend on each other, so replacing a template's text has to
 * refresh them together. Failures are reported through `error` strings.
 */
#include "platform/content/ContentLoader.h"

#include "platform/content/ContentFile.h"
#include "platform/content/TreeBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldJson.h"

#include <set>

namespace brix {

using nlohmann::json;

ContentLoader::ContentLoader(std::filesystem::path dataDir, const ComponentRegistry& registry,
                             ContentCache& cache)
    : dataDir_(std::move(dataDir)), registry_(registry), shared_(cache) {}

ContentLoader::~ContentLoader() = default;

// Keeps a name from leading out of the data directory once it is joined to a path. Each part
// between slashes must be non-empty and neither "." nor "..": "ui/../x" is refused at its second
// slash, while "a..b" passes because the dots are only part of a longer name.
bool ContentLoader::isSafeName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.back() == '/') return false;
    std::string part;
    auto partOk = [](const std::string& p) { return !p.empty() && p != "." && p != ".."; };
    for (char ch : name) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                  ch == ' ' || ch == '_' || ch == '-' || ch == '.' || ch == '/';
        if (!ok) return false;
        if (ch == '/') {
            if (!partOk(part)) return false;
            part.clear();
        } else {
            part += ch;
        }
    }
    // The last part has no slash after it, so the loop has not checked it yet.
    return partOk(part);
}

// Finds a parsed file by kind and name. Only checked names get into the maps, so a hit can skip
// the name check. After a hit the disk is not consulted again: this loader keeps the tree it first
// got even if the file changes. Failures are not remembered, so a file that appears later is
// found.
std::shared_ptr<const ContentLoader::File> ContentLoader::load(const std::string& kind,
                                                               const std::string& name, std::string& error) {
    const bool resource = kind == "resources";
    if (resource)
        if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    std::string key = kind + "/" + name;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (!isSafeName(name)) {
        error =
            "invalid " + std::string(kind == "scenes" ? "scene name" : "resource path") + " '" + name + "'";
        return nullptr;
    }
    std::filesystem::path p = dataDir_ / kind / (name + ".json");
    if (!std::filesystem::is_regular_file(p)) {
        error = "no " + std::string(kind == "scenes" ? "scene" : "template") + " '" + name + "' (" +
                p.string() + ")";
        return nullptr;
    }
    auto file = shared_.get(p, "data/" + kind + "/" + name + ".json", error);
    if (file) cache_[key] = file;
    if (file && resource) templates_[name] = file;
    return file;
}

// Only looks for the file without parsing it, so true does not promise that the scene will build.
bool ContentLoader::hasScene(const std::string& name) {
    if (cache_.count("scenes/" + name)) return true;
    return isSafeName(name) && std::filesystem::is_regular_file(dataDir_ / "scenes" / (name + ".json"));
}

std::vector<std::string> ContentLoader::templatesIn(const std::string& folder) {
    std::vector<std::string> out;
    if (!isSafeName(folder)) return out;
    // A set lists a template once when it exists both on disk and as text, and gives the result a
    // sorted order.
    std::set<std::string> names;
    std::error_code ec;
    // With `ec`, a missing folder gives an empty listing instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(dataDir_ / "resources" / folder, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".json") names.insert(e.path().stem().string());
    // Templates added as text live only in the cache.
    const std::string prefix = "resources/" + folder + "/";
    // The map is ordered, so keys with this prefix lie next to each other. A further slash means a
    // subfolder: for "ui", the key "resources/ui/a" counts and "resources/ui/a/b" does not.
    for (auto it = cache_.lower_bound(prefix); it != cache_.end() && it->first.starts_with(prefix); ++it)
        if (it->first.find('/', prefix.size()) == std::string::npos) names.insert(it->first.substr(prefix.size()));
    for (const std::string& n : names) {
        std::string path = folder + "/" + n, error;
        std::shared_ptr<const File> f = load("resources", path, error);
        // A file that fails to load is left out and its error dropped; one bad file does not spoil
        // the listing.
        if (!f || !f->root.is_object()) continue;
        // Resource files share this folder with templates. Only a file with at least one object
        // key besides "//" is listed as a template.
        bool tree = false;
        for (const auto& [k, v] : f->root.items())
            tree = tree || (k != "//" && TreeBuilder::isObjectKey(k));
        if (tree) out.push_back(path);
    }
    return out;
}

bool ContentLoader::hasTemplate(const std::string& path) {
    // `templates_` also answers for templates added as text, which have no file to find.
    if (templates_.count(path) || templateFiles_.count(path)) return true;
    // A template seen on disk once is taken to stay (as a loaded one is): a field naming it is not
    // checked against the disk again at every build.
    if (!isSafeName(path) || !std::filesystem::is_regular_file(dataDir_ / "resources" / (path + ".json")))
        return false;
    templateFiles_.insert(path);
    return true;
}

namespace {
// Caps the report at 20 messages: 23 errors give 20 lines and then "(3 more errors)".
std::string joinErrors(const std::vector<std::string>& errors) {
    std::string out;
    for (size_t i = 0; i < errors.size() && i < 20; ++i)
        out += (i ? "\n" : "") + errors[i];
    if (errors.size() > 20) out += "\n(" + std::to_string(errors.size() - 20) + " more errors)";
    return out;
}
} // namespace

bool ContentLoader::buildScene(Engine& engine, const std::string& name,
                               std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
    auto file = load("scenes", name, error);
    if (!file) return false;
    return buildSceneFile(engine, *file, roots, error);
}

bool ContentLoader::buildSceneText(Engine& engine, const std::string& text, const std::string& label,
                                   std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
    auto file = ContentFile::parse(text, label, error);
    if (!file) return false;
    return buildSceneFile(engine, *file, roots, error);
}

// Builds all or nothing: `roots` is assigned only after every object was built and resolved
// without error, so on failure the caller's vector is unchanged.
bool ContentLoader::buildSceneFile(Engine& engine, const File& file,
                                   std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
    const json& root = file.root;
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        error = file.label + ": a scene must be an object with an \"objects\" array";
        return false;
    }
    // An unknown key is an error, so a misspelt one is reported and not silently ignored.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "objects" && it.key() != "//") {
            error = file.label + ": unknown scene key '" + it.key() + "'";
            return false;
        }
    TreeBuilder b(engine, *this, file.label, 0, true);
    std::vector<std::unique_ptr<GameObject>> built;
    for (const json& node : root["objects"])
        if (auto o = b.buildObject(node, "")) built.push_back(std::move(o));
    std::vector<GameObject*> scope;
    for (auto& o : built)
        scope.push_back(o.get());
    // Runs once after the loop, with all the roots in scope, so that roots listed later are there
    // too.
    b.resolve(scope, false);
    if (!b.errors().empty()) {
        error = joinErrors(b.errors());
        return false; // `built` is freed here; nothing ever ran
    }
    roots = std::move(built);
    return true;
}

std::unique_ptr<GameObject> ContentLoader::buildTemplate(Engine& engine, const std::string& path,
                                                         std::string& error) {
    return buildTemplateNested(engine, path, error, 0);
}

// Like buildTemplate, but an engine that is not drawn skips a template whose "cosmetic" is the
// boolean true. That nullptr is no failure: `error` stays as the caller passed it, so a caller
// must start with it empty to tell the two apart.
std::unique_ptr<GameObject> ContentLoader::buildInstance(Engine& engine, const std::string& path,
                                                         std::string& error) {
    auto file = load("resources", path, error);
    if (!file) return nullptr;
    if (!engine.drawn() && file->root.is_object()) {
        auto mark = file->root.find("cosmetic");
        if (mark != file->root.end() && mark->is_boolean() && mark->get<bool>()) return nullptr;
    }
    return buildTemplateFile(engine, path, file, error, 0);
}

std::unique_ptr<GameObject> ContentLoader::buildTemplateNested(Engine& engine, const std::string& path,
                                                               std::string& error, int nesting) {
    auto file = load("resources", path, error);
    if (!file) return nullptr;
    return buildTemplateFile(engine, path, file, error, nesting);
}

std::unique_ptr<GameObject> ContentLoader::buildTemplateFile(Engine& engine, const std::string& path,
                                                             const std::shared_ptr<const File>& file,
                                                             std::string& error, int nesting) {
    auto planned = plans_.find(path);
    // A plan is renewed when the path now has another file object. A null plan is kept as well, so
    // a template that gave none is not compiled again at each build.
    if (planned == plans_.end() || (planned->second && planned->second->file != file))
        planned = plans_.insert_or_assign(path, TemplatePlan::compile(file, registry_)).first;
    if (const TemplatePlan* plan = planned->second.get()) {
        TreeBuilder b(engine, *this, file->label, nesting, false, true);
        std::unique_ptr<GameObject> obj = b.buildPlanned(plan->root);
        if (obj) b.resolve({obj.get()}, true);
        if (obj && b.errors().empty()) return obj;
        // Something in the values is wrong: the build from the file says what.
    }
    // A fresh builder starts without the errors of the planned attempt, whose object is already
    // freed. If this build succeeds, its object is returned and the earlier errors are lost.
    TreeBuilder b(engine, *this, file->label, nesting);
    std::unique_ptr<GameObject> obj = b.buildObject(file->root, "");
    if (obj) b.resolve({obj.get()}, true);
    if (!b.errors().empty() || !obj) {
        error = joinErrors(b.errors());
        return nullptr;
    }
    return obj;
}

namespace {
// Reads one data resource file: errors carry the file and the field.
class AssetContext : public FieldContext {
public:
    explicit AssetContext(std::string label) : label_(std::move(label)) {}
    // The name parts are joined without a separator, so whoever pushes them supplies the
    // punctuation: "a" and ".b" read as field 'a.b'.
    void error(const std::string& message) override {
        std::string f;
        for (const auto& n : names_)
            f += n;
        errors_.push_back(label_ + (f.empty() ? "" : ": field '" + f + "'") + ": " + message);
    }
    // The callback is dropped and never called; the recorded error makes loadAsset fail.
    void deferObject(const std::string& path, std::function<void(GameObject*)>) override {
        error("a resource cannot refer to the object '" + path + "'");
    }
    bool templateExists(const std::string&) override { return false; }
    void pushName(std::string part) override { names_.push_back(std::move(part)); }
    void popName() override {
        if (!names_.empty()) names_.pop_back();
    }
    const std::vector<std::string>& errors() const { return errors_; }

private:
    std::string label_;
    std::vector<std::string> names_;
    std::vector<std::string> errors_;
};
} // namespace

// Reads a file as one kind of resource and keeps the value for later calls. The pointer is
// untyped, so the caller must cast it to the type that `kind.read` makes. The kind is part of the
// key, which keeps values of different kinds at one path apart. Failed reads are not kept.
std::shared_ptr<const void> ContentLoader::loadAsset(const std::string& path, const AssetKind& kind,
                                                     std::string& error) {
    std::string key = std::string(kind.name) + "/" + path;
    if (auto it = assets_.find(key); it != assets_.end()) return it->second;
    if (!isSafeName(path)) {
        error = "invalid resource path '" + path + "'";
        return nullptr;
    }
    if (!hasTemplate(path)) {
        error = "no resource '" + path + "' (" + (dataDir_ / "resources" / (path + ".json")).string() + ")";
        return nullptr;
    }
    auto file = load("resources", path, error);
    if (!file) return nullptr;
    const json& root = file->root;
    // A root that is not an object has no members to search; end() sends it to the same error as a
    // missing member.
    auto member = root.is_object() ? root.find(kind.name) : root.end();
    if (member == root.end()) {
        error = file->label + ": holds no \"" + kind.name + "\" resource";
        return nullptr;
    }
    // A file holds one kind only: with members for two kinds it fails for either of them.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != kind.name && it.key() != "//") {
            error = file->label + ": unknown key '" + it.key() + "'";
            return nullptr;
        }
    AssetContext ctx(file->label);
    std::shared_ptr<const void> value = kind.read(detail::FieldJson::wrap(*member), path, ctx);
    if (!ctx.errors().empty() || !value) {
        // A reader may return null without reporting anything; the general message then keeps
        // `error` from being empty.
        error = ctx.errors().empty() ? file->label + ": bad " + kind.name : joinErrors(ctx.errors());
        return nullptr;
    }
    assets_[key] = value;
    return value;
}

// Adds a template or replaces the one at this path, ahead of any file on disk. The text is parsed
// before the maps are touched, so malformed text leaves the old template in use.
bool ContentLoader::addTemplateText(const std::string& path, const std::string& text, std::string& error) {
    if (!isSafeName(path)) {
        error = "invalid resource path '" + path + "'";
        return false;
    }
    auto file = ContentFile::parse(text, "template '" + path + "'", error);
    if (!file) return false;
    cache_["resources/" + path] = file;
    templates_[path] = file;
    // The file comparison in buildTemplateFile does not renew a null plan, so without this a
    // replaced template could stay without one.
    plans_.erase(path);
    // Asset keys are kind, slash, path: "k/ui/hit" is cut after its first slash and compared as
    // "ui/hit", which drops the values of every kind read from this path. Values already handed
    // out live on with their holders.
    std::erase_if(assets_, [&](const auto& a) { return a.first.substr(a.first.find('/') + 1) == path; });
    return true;
}

} // namespace brix
