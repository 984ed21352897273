// The impact effects of a shot: of a list of effect templates, the ones whose object name equals
// the struck surface's tag ("Concrete", "Metal", "Wood", "Water", ...) are made at the hit point,
// turned to the surface. A template's object name is read once per client program (the template
// is built once for it) and kept in the engine's slot, so a hit costs one look-up per template.
// Bullets call this on their hit.
#pragma once

#include "platform/core/Fields.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace brix {

class Engine;

class ImpactEffects {
public:
    // The object name of the template at `path`; empty when it cannot be built.
    static const std::string& templateName(Engine& e, const std::string& path);
    // Makes every template of `effects` whose object name is `tag` at `point` with `rotation`;
    // returns how many were made.
    static int spawn(Engine& e, const std::vector<TemplateRef>& effects, const std::string& tag, Vec3 point,
                     Quat rotation);

private:
    std::unordered_map<std::string, std::string> names_; // template path -> object name
};

} // namespace brix
