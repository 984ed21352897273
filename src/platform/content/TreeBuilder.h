// Builds one file's object tree for the content loader: objects and components first, then the
// deferred references. From the file's JSON (checking every key and value, errors naming file,
// object path and field), or from a template's plan (TemplatePlan), which a checked file compiles
// to once.
#pragma once

#include "platform/content/ContentLoader.h"
#include "platform/content/TemplatePlan.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldJson.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brix {

using nlohmann::json;

// One builder makes one tree: buildObject or buildPlanned creates it, resolve then runs the
// setters waiting in deferred_, and errors() tells whether anything went wrong. The builder is
// also the FieldContext handed to the field codecs, so their errors and object references land
// here. Messages take their place from objectPath_, component_ and names_, which the build code
// has to keep current.
class TreeBuilder : public FieldContext {
public:
    // A builder with nesting_ 15 can still ask for a nested template and passes 16 down; a builder
    // with 16 refuses to go further.
    static constexpr int kMaxTemplateNesting = 16;
    // The keys an object of a scene or template may have.
    static bool isObjectKey(const std::string& k);

    // `planned`: the tree is built from a template's plan (buildPlanned), and errors only need
    // to be noticed (the caller builds again from the file for the messages).
    TreeBuilder(Engine& engine, ContentLoader& loader, std::string file, int nesting, bool scene = false,
                bool planned = false)
        : engine_(engine), loader_(loader), file_(std::move(file)), nesting_(nesting), scene_(scene),
          planned_(planned) {}

    // The tree of a template's plan, made in the order buildObject makes it from the file.
    std::unique_ptr<GameObject> buildPlanned(const TemplatePlan::Object& plan);

    // Returns nullptr when the node is not an object, its name is not a string, or its template is
    // bad or fails to build. Other bad values are recorded and the build goes on, so one pass can
    // report several errors. A non-null result therefore still needs a look at errors().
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
        // An object "Gun" under "Tank/Turret" gets "Tank/Turret/Gun". With a nested template this
        // is the name given in the node, or "GameObject" when the node has none, not the
        // template's own name.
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
            // Without this test the default "GameObject" would replace the name the template gave
            // its root.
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
                    // A child that fails is left out, and its siblings are still built so that
                    // their errors are reported too.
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
        // Running after the build lets a path name an object that comes later in the file. By now
        // objectPath_ and names_ no longer describe the field that asked, so each entry brings the
        // prefix saved at that time. resolving_ makes error() use it, also for an error raised
        // inside the setter.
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
        // currentPrefix() joins several strings, so a planned build skips that work for each
        // reference and stores an empty prefix.
        deferred_.push_back({path, std::move(set), planned_ ? std::string() : currentPrefix()});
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
    // A reference waiting for the finished tree. `set` receives the object found at `path`; it is
    // not called when there is none.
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
            // The parts are joined with nothing between them, so whoever pushes a name brings its
            // own punctuation: "items", "[2]" and ".speed" read as 'items[2].speed'.
            for (const auto& n : names_)
                f += n;
            p += " field '" + f + "'";
        }
        return p;
    }
    void fail(const std::string& message) { error(message); }

    // In a template, a path starts below the first root, and "." is that root itself. In a scene,
    // the first part must be the name of a root and the rest is looked up below it.
    static GameObject* find(const std::vector<GameObject*>& scope, bool templateScope,
                            const std::string& path) {
        if (templateScope) {
            if (scope.empty()) return nullptr;
            if (path == ".") return scope.front();
            Transform* t = scope.front()->transform().find(path);
            return t ? &t->gameObject() : nullptr;
        }
        size_t slash = path.find('/');
        // "Arena/Spawn/A" gives "Arena" here and leaves "Spawn/A" for Transform::find. Without a
        // slash, substr takes the whole path.
        std::string first = path.substr(0, slash);
        for (GameObject* r : scope) {
            if (r->name() != first) continue;
            if (slash == std::string::npos) return r;
            Transform* t = r->transform().find(std::string_view(path).substr(slash + 1));
            // Roots may share a name, so a miss moves on to the next root instead of ending the
            // search. For a path of one part, the first root of that name wins.
            if (t) return &t->gameObject();
        }
        return nullptr;
    }

    void readTransform(const json& node, GameObject& obj) {
        // False covers both an absent key and a bad value; either way the transform keeps what it
        // had, which may come from a nested template. The read fills three floats starting at
        // out.x, so it relies on x, y and z lying next to each other in Vec3.
        auto vec = [&](const char* key, Vec3& out) {
            auto it = node.find(key);
            if (it == node.end()) return false;
            names_ = {key};
            bool ok = fields::readFloats(detail::FieldJson::wrap(*it), &out.x, 3, 3, *this);
            names_.clear();
            return ok;
        };
        // Shared by the three reads; a value left from one key is not applied for another, because
        // each setter runs only when its own read succeeded.
        Vec3 v;
        if (vec("position", v)) obj.transform().setLocalPosition(v);
        if (vec("rotation", v)) obj.transform().setLocalRotation(Quat::euler(v));
        if (vec("scale", v)) obj.transform().setLocalScale(v);
    }

    // component_ is set while the entry is read and cleared on the way out, early returns
    // included. Left set, it would make later errors of this object or its children name the wrong
    // component.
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
        // Added before its fields are read, because the codecs write straight into the component.
        // A bad field is recorded and the remaining keys are still read.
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
            // Starts a fresh name for each key, and the clear below also drops anything a codec
            // pushed without popping.
            names_ = {key};
            if (!f)
                fail("unknown field '" + key + "'");
            else
                f->read(*comp, detail::FieldJson::wrap(*it), *this);
            names_.clear();
        }
        // Comes after the whole key loop, so a check that compares fields does not depend on their
        // order.
        if (info->check) {
            info->check(*comp, *this);
            names_.clear();
        }
        component_.clear();
    }

    std::unique_ptr<GameObject> instanceOf(const std::string& path) {
        // Ends the recursion of a template that contains itself, directly or through others, which
        // would otherwise not stop.
        if (nesting_ >= kMaxTemplateNesting) {
            fail("templates nested too deeply (a template that contains itself?) at '" + path + "'");
            return nullptr;
        }
        std::string err;
        std::unique_ptr<GameObject> t = loader_.buildTemplateNested(engine_, path, err, nesting_ + 1);
        // The nested message is put behind this object's own prefix, so the text leads from the
        // outer object to the place inside the template.
        if (!t) fail(err);
        return t;
    }

    Engine& engine_;
    ContentLoader& loader_;
    std::string file_;
    int nesting_;
    bool scene_;
    bool planned_;
    // objectPath_ and component_ follow the build as it moves; prefix_ is a saved place that
    // error() uses only while resolving_ is true.
    std::string objectPath_, component_, prefix_;
    std::vector<std::string> names_;
    std::vector<Deferred> deferred_;
    std::vector<std::string> errors_;
    bool resolving_ = false;
};

} // namespace brix
