/*
 * Picks impact effects by matching template names against a surface tag. A template's name is only
 * known once it is built, so each path is built once for its name and the answer is cached per
 * engine.
 */
#include "weapons/ImpactEffects.h"

#include "platform/core/Engine.h"

namespace brix {

const std::string& ImpactEffects::templateName(Engine& e, const std::string& path) {
    ImpactEffects& self = e.local<ImpactEffects>();
    auto it = self.names_.find(path);
    if (it != self.names_.end()) return it->second;
    std::string name;
    if (Resources* r = e.resources()) {
        std::string error;
        // The built tree serves only to read the name and is released at the end of this
        // statement.
        if (std::unique_ptr<GameObject> tree = r->buildTemplate(e, path, error))
            name = tree->name();
        else
            e.log().error("Impact effect '" + path + "' cannot be built: " + error);
    }
    // A template that cannot be built is remembered as nameless: it is reported once, never made.
    return self.names_.emplace(path, std::move(name)).first->second;
}

int ImpactEffects::spawn(Engine& e, const std::vector<TemplateRef>& effects, const std::string& tag,
                         Vec3 point, Quat rotation) {
    int made = 0;
    for (const TemplateRef& t : effects) {
        if (t.empty()) continue;
        const std::string& name = templateName(e, t.path);
        // The empty test comes first so that a nameless template cannot match an empty tag.
        if (name.empty() || name != tag) continue;
        // Every match is made, not just the first: two templates named like the tag give two
        // effects and a result of 2.
        if (e.instantiate(t.path, point, rotation)) ++made;
    }
    return made;
}

} // namespace brix
