#include "platform/content/ContentLoader.h"

#include "platform/content/ContentFile.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldJson.h"

#include <set>

namespace brix {

using nlohmann::json;

namespace {

constexpr int kMaxTemplateNesting = 16;

const char* const kObjectKeys[] = {
    "name",  "tag",        "layer",    "active",   "position",          "rotation",
    "scale", "components", "children", "template", "dontDestroyOnLoad", "cosmetic", "//"};

bool isObjectKey(const std::string& k) {
    for (const char* x : kObjectKeys)
        if (k == x) return true;
    return false;
}

} // namespace

// Builds one file's object tree: objects and components first, then the deferred references.
class TreeBuilder : public FieldContext {
public:
    TreeBuilder(Engine& engine, ContentLoader& loader, std::string file, int nesting, bool scene = false)
        : engine_(engine), loader_(loader), file_(std::move(file)), nesting_(nesting), scene_(scene) {}

    std::unique_ptr<GameObject> buildObject(const json& node, const std::string& parentPath) {
        if (!node.is_object()) {
            objectPath_ = parentPath.empty() ? "(root)" : parentPath + "/?";
            fail("an object must be a JSON object");
            return nullptr;
        }
        std::string name = "GameObject";
        if (auto it = node.find("name"); it != node.end()) {
            if (!it->is_string()) {
                objectPath_ = parentPath + "/?";
                fail("'name' must be a string");
                return nullptr;
            }
            name = it->get<std::string>();
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        objectPath_ = path;

        std::unique_ptr<GameObject> obj;
        if (auto it = node.find("template"); it != node.end()) {
            if (!it->is_string()) {
                fail("'template' must be a resource path string");
                return nullptr;
            }
            obj = instanceOf(it->get<std::string>());
            if (!obj) return nullptr;
            objectPath_ = path;
            if (node.contains("name")) obj->setName(name);
        } else {
            obj = engine_.makeDetached(name);
        }

        for (auto it = node.begin(); it != node.end(); ++it)
            if (!isObjectKey(it.key())) fail("unknown key '" + it.key() + "'");

        if (auto it = node.find("tag"); it != node.end()) {
            if (it->is_string())
                obj->setTag(it->get<std::string>());
            else
                fail("'tag' must be a string");
        }
        if (auto it = node.find("layer"); it != node.end()) {
            if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() < 32)
                obj->setLayer(it->get<int>());
            else
                fail("'layer' must be an integer 0..31");
        }
        if (auto it = node.find("active"); it != node.end()) {
            if (it->is_boolean())
                obj->setActive(it->get<bool>());
            else
                fail("'active' must be true or false");
        }
        if (auto it = node.find("cosmetic"); it != node.end()) {
            // Read by buildInstance from the file; here only checked.
            if (scene_ || !parentPath.empty())
                fail("'cosmetic' marks a whole template: only a template's root may carry it");
            else if (!it->is_boolean())
                fail("'cosmetic' must be true or false");
        }
        if (auto it = node.find("dontDestroyOnLoad"); it != node.end()) {
            if (it->is_boolean())
                obj->dontDestroyOnLoad = it->get<bool>();
            else
                fail("'dontDestroyOnLoad' must be true or false");
        }
        readTransform(node, *obj);

        if (auto it = node.find("components"); it != node.end()) {
            if (!it->is_array())
                fail("'components' must be an array");
            else
                for (const json& c : *it)
                    addComponent(c, *obj);
        }
        objectPath_ = path;
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array()) {
                fail("'children' must be an array");
            } else {
                for (const json& c : *it) {
                    std::unique_ptr<GameObject> child = buildObject(c, path);
                    if (child) obj->adoptDetachedChild(std::move(child));
                    objectPath_ = path;
                }
            }
        }
        return obj;
    }

    // Resolves every deferred reference against the built tree(s).
    void resolve(const std::vector<GameObject*>& scope, bool templateScope) {
        for (Deferred& d : deferred_) {
            GameObject* target = find(scope, templateScope, d.path);
            prefix_ = d.prefix;
            resolving_ = true;
            if (!target)
                error("dangling reference: no object '" + d.path + "'");
            else
                d.set(target);
            resolving_ = false;
        }
        deferred_.clear();
    }

    const std::vector<std::string>& errors() const { return errors_; }

    // FieldContext
    void error(const std::string& message) override {
        errors_.push_back((resolving_ ? prefix_ : currentPrefix()) + ": " + message);
    }
    void deferObject(const std::string& path, std::function<void(GameObject*)> set) override {
        deferred_.push_back({path, std::move(set), currentPrefix()});
    }
    bool templateExists(const std::string& path) override { return loader_.hasTemplate(path); }
    std::shared_ptr<const void> loadAsset(const std::string& path, const AssetKind& kind,
                                          std::string& error) override {
        return loader_.loadAsset(path, kind, error);
    }
    void pushName(std::string part) override { names_.push_back(std::move(part)); }
    void popName() override {
        if (!names_.empty()) names_.pop_back();
    }

private:
    struct Deferred {
        std::string path;
        std::function<void(GameObject*)> set;
        std::string prefix;
    };

    std::string currentPrefix() const {
        std::string p = file_ + ": object '" + objectPath_ + "'";
        if (!component_.empty()) p += " component '" + component_ + "'";
        if (!names_.empty()) {
            std::string f;
            for (const auto& n : names_)
                f += n;
            p += " field '" + f + "'";
        }
        return p;
    }
    void fail(const std::string& message) { error(message); }

    static GameObject* find(const std::vector<GameObject*>& scope, bool templateScope,
                            const std::string& path) {
        if (templateScope) {
            if (scope.empty()) return nullptr;
            if (path == ".") return scope.front();
            Transform* t = scope.front()->transform().find(path);
            return t ? &t->gameObject() : nullptr;
        }
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (GameObject* r : scope) {
            if (r->name() != first) continue;
            if (slash == std::string::npos) return r;
            Transform* t = r->transform().find(std::string_view(path).substr(slash + 1));
            if (t) return &t->gameObject();
        }
        return nullptr;
    }

    void readTransform(const json& node, GameObject& obj) {
        auto vec = [&](const char* key, Vec3& out) {
            auto it = node.find(key);
            if (it == node.end()) return false;
            names_ = {key};
            bool ok = fields::readFloats(detail::FieldJson::wrap(*it), &out.x, 3, 3, *this);
            names_.clear();
            return ok;
        };
        Vec3 v;
        if (vec("position", v)) obj.transform().setLocalPosition(v);
        if (vec("rotation", v)) obj.transform().setLocalRotation(Quat::euler(v));
        if (vec("scale", v)) obj.transform().setLocalScale(v);
    }

    void addComponent(const json& c, GameObject& obj) {
        component_.clear();
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            fail("a component must be an object with a \"type\" string");
            return;
        }
        std::string type = c["type"].get<std::string>();
        component_ = type;
        const TypeInfo* info = loader_.registry_.find(type);
        if (!info) {
            fail("unknown component type '" + type + "'");
            component_.clear();
            return;
        }
        Component* comp = obj.addComponent(*info);
        if (!comp) {
            fail("component type '" + type + "' cannot be made from data");
            component_.clear();
            return;
        }
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type" || key == "//") continue;
            if (key == "enabled") {
                if (it->is_boolean())
                    comp->setEnabled(it->get<bool>());
                else
                    fail("'enabled' must be true or false");
                continue;
            }
            const FieldInfo* f = info->field(key);
            names_ = {key};
            if (!f)
                fail("unknown field '" + key + "'");
            else
                f->read(*comp, detail::FieldJson::wrap(*it), *this);
            names_.clear();
        }
        if (info->check) {
            info->check(*comp, *this);
            names_.clear();
        }
        component_.clear();
    }

    std::unique_ptr<GameObject> instanceOf(const std::string& path) {
        if (nesting_ >= kMaxTemplateNesting) {
            fail("templates nested too deeply (a template that contains itself?) at '" + path + "'");
            return nullptr;
        }
        std::string err;
        std::unique_ptr<GameObject> t = loader_.buildTemplateNested(engine_, path, err, nesting_ + 1);
        if (!t) fail(err);
        return t;
    }

    Engine& engine_;
    ContentLoader& loader_;
    std::string file_;
    int nesting_;
    bool scene_;
    std::string objectPath_, component_, prefix_;
    std::vector<std::string> names_;
    std::vector<Deferred> deferred_;
    std::vector<std::string> errors_;
    bool resolving_ = false;
};

ContentLoader::ContentLoader(std::filesystem::path dataDir, const ComponentRegistry& registry,
                             ContentCache& cache)
    : dataDir_(std::move(dataDir)), registry_(registry), shared_(cache) {}

ContentLoader::~ContentLoader() = default;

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
    return partOk(part);
}

std::shared_ptr<const ContentLoader::File> ContentLoader::load(const std::string& kind,
                                                               const std::string& name, std::string& error) {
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
    return file;
}

bool ContentLoader::hasScene(const std::string& name) {
    if (cache_.count("scenes/" + name)) return true;
    return isSafeName(name) && std::filesystem::is_regular_file(dataDir_ / "scenes" / (name + ".json"));
}

std::vector<std::string> ContentLoader::templatesIn(const std::string& folder) {
    std::vector<std::string> out;
    if (!isSafeName(folder)) return out;
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dataDir_ / "resources" / folder, ec))
        if (e.is_regular_file(ec) && e.path().extension() == ".json") names.insert(e.path().stem().string());
    // Templates added as text live only in the cache.
    const std::string prefix = "resources/" + folder + "/";
    for (auto it = cache_.lower_bound(prefix); it != cache_.end() && it->first.starts_with(prefix); ++it)
        if (it->first.find('/', prefix.size()) == std::string::npos) names.insert(it->first.substr(prefix.size()));
    for (const std::string& n : names) {
        std::string path = folder + "/" + n, error;
        std::shared_ptr<const File> f = load("resources", path, error);
        if (!f || !f->root.is_object()) continue;
        bool tree = false;
        for (const auto& [k, v] : f->root.items())
            tree = tree || (k != "//" && isObjectKey(k));
        if (tree) out.push_back(path);
    }
    return out;
}

bool ContentLoader::hasTemplate(const std::string& path) {
    if (cache_.count("resources/" + path)) return true;
    return isSafeName(path) && std::filesystem::is_regular_file(dataDir_ / "resources" / (path + ".json"));
}

namespace {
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

bool ContentLoader::buildSceneFile(Engine& engine, const File& file,
                                   std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
    const json& root = file.root;
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        error = file.label + ": a scene must be an object with an \"objects\" array";
        return false;
    }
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

std::unique_ptr<GameObject> ContentLoader::buildInstance(Engine& engine, const std::string& path,
                                                         std::string& error) {
    auto file = load("resources", path, error);
    if (!file) return nullptr;
    if (!engine.drawn() && file->root.is_object()) {
        auto mark = file->root.find("cosmetic");
        if (mark != file->root.end() && mark->is_boolean() && mark->get<bool>()) return nullptr;
    }
    return buildTemplateFile(engine, *file, error, 0);
}

std::unique_ptr<GameObject> ContentLoader::buildTemplateNested(Engine& engine, const std::string& path,
                                                               std::string& error, int nesting) {
    auto file = load("resources", path, error);
    if (!file) return nullptr;
    return buildTemplateFile(engine, *file, error, nesting);
}

std::unique_ptr<GameObject> ContentLoader::buildTemplateFile(Engine& engine, const File& file,
                                                             std::string& error, int nesting) {
    TreeBuilder b(engine, *this, file.label, nesting);
    std::unique_ptr<GameObject> obj = b.buildObject(file.root, "");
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
    void error(const std::string& message) override {
        std::string f;
        for (const auto& n : names_)
            f += n;
        errors_.push_back(label_ + (f.empty() ? "" : ": field '" + f + "'") + ": " + message);
    }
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
    auto member = root.is_object() ? root.find(kind.name) : root.end();
    if (member == root.end()) {
        error = file->label + ": holds no \"" + kind.name + "\" resource";
        return nullptr;
    }
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != kind.name && it.key() != "//") {
            error = file->label + ": unknown key '" + it.key() + "'";
            return nullptr;
        }
    AssetContext ctx(file->label);
    std::shared_ptr<const void> value = kind.read(detail::FieldJson::wrap(*member), path, ctx);
    if (!ctx.errors().empty() || !value) {
        error = ctx.errors().empty() ? file->label + ": bad " + kind.name : joinErrors(ctx.errors());
        return nullptr;
    }
    assets_[key] = value;
    return value;
}

bool ContentLoader::addTemplateText(const std::string& path, const std::string& text, std::string& error) {
    if (!isSafeName(path)) {
        error = "invalid resource path '" + path + "'";
        return false;
    }
    auto file = ContentFile::parse(text, "template '" + path + "'", error);
    if (!file) return false;
    cache_["resources/" + path] = file;
    std::erase_if(assets_, [&](const auto& a) { return a.first.substr(a.first.find('/') + 1) == path; });
    return true;
}

} // namespace brix
