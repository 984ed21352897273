/*
 * Reads a parsed template file once, from the root down, and fills a TemplatePlan that can be
 * built from many times. compile starts compileObject at the root; it calls itself for children
 * and compilePart for components. The first thing a helper does not accept makes it return false,
 * and that false travels up until compile returns nullptr, so a half-filled plan never gets out.
 * Steps point into the parsed JSON, so the plan also holds a share of the file.
 */
#include "platform/content/TemplatePlan.h"

#include "platform/content/TreeBuilder.h"

namespace brix {

namespace {

// Notes whether a value read at compile time was bad.
class Probe : public FieldContext {
public:
    bool failed = false;
    void error(const std::string&) override { failed = true; }
    void deferObject(const std::string&, std::function<void(GameObject*)>) override { failed = true; }
    bool templateExists(const std::string&) override { return false; }
    void pushName(std::string) override {}
    void popName() override {}
};

// An absent key also returns true and leaves `out` empty, so buildPlanned skips that setter and a
// nested template keeps its own value. False means the key is there but is not three readable
// numbers.
bool readVec(const json& node, const char* key, std::optional<Vec3>& out) {
    auto it = node.find(key);
    if (it == node.end()) return true;
    Probe probe;
    Vec3 v;
    if (!fields::readFloats(detail::FieldJson::wrap(*it), &v.x, 3, 3, probe)) return false;
    out = v;
    return true;
}

bool compilePart(const json& c, const ComponentRegistry& registry, TemplatePlan::Part& out) {
    if (!c.is_object()) return false;
    auto type = c.find("type");
    if (type == c.end() || !type->is_string()) return false;
    out.type = registry.find(type->get_ref<const std::string&>());
    if (!out.type || !out.type->create) return false;
    for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "//") continue;
        TemplatePlan::Step step;
        if (key == "enabled") {
            if (!it->is_boolean()) return false;
            // `field` stays nullptr here, which is how buildPlanned tells this step from a field
            // step.
            step.enabled = it->get<bool>();
        } else {
            step.field = out.type->field(key);
            if (!step.field) return false;
            step.value = &*it;
        }
        out.steps.push_back(step);
    }
    return true;
}

bool compileObject(const json& node, const ComponentRegistry& registry, bool root, TemplatePlan::Object& out) {
    if (!node.is_object()) return false;
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!TreeBuilder::isObjectKey(it.key())) return false;
    if (auto it = node.find("name"); it != node.end()) {
        if (!it->is_string()) return false;
        out.name = it->get<std::string>();
        out.named = true;
    }
    if (auto it = node.find("template"); it != node.end()) {
        if (!it->is_string()) return false;
        out.templatePath = it->get<std::string>();
    }
    if (auto it = node.find("tag"); it != node.end()) {
        if (!it->is_string()) return false;
        out.tag = it->get<std::string>();
    }
    if (auto it = node.find("layer"); it != node.end()) {
        // The range is tested on 64 bits before narrowing to int: 4294967296 would otherwise be
        // cut to 0 and pass as a valid layer.
        if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() >= 32) return false;
        out.layer = it->get<int>();
    }
    auto flag = [&](const char* key, int& into) {
        auto it = node.find(key);
        if (it == node.end()) return true;
        if (!it->is_boolean()) return false;
        into = it->get<bool>() ? 1 : 0;
        return true;
    };
    // Checked but not stored in the plan. Since -1 means absent, even "cosmetic": false on a child
    // stops the compile.
    int cosmetic = -1;
    if (!flag("active", out.active) || !flag("dontDestroyOnLoad", out.dontDestroyOnLoad) ||
        !flag("cosmetic", cosmetic) || (cosmetic >= 0 && !root))
        return false;
    if (!readVec(node, "position", out.position) || !readVec(node, "rotation", out.rotation) ||
        !readVec(node, "scale", out.scale))
        return false;
    if (auto it = node.find("components"); it != node.end()) {
        if (!it->is_array()) return false;
        for (const json& c : *it) {
            out.parts.emplace_back();
            if (!compilePart(c, registry, out.parts.back())) return false;
        }
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) return false;
        for (const json& c : *it) {
            out.children.emplace_back();
            if (!compileObject(c, registry, false, out.children.back())) return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<TemplatePlan> TemplatePlan::compile(std::shared_ptr<const ContentFile> file,
                                                    const ComponentRegistry& registry) {
    if (!file) return nullptr;
    auto plan = std::make_unique<TemplatePlan>();
    if (!compileObject(file->root, registry, true, plan->root)) return nullptr;
    // Moved only after compileObject has read file->root. Moving the shared pointer does not move
    // the JSON, so the steps' pointers stay valid.
    plan->file = std::move(file);
    return plan;
}

} // namespace brix
