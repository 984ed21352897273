// A template file compiled once for building it again and again (bullets, bodies, effects are
// made many times a second): its objects with their names, flags and transform values read, and
// its components with their types and fields looked up, in the order the file's build takes
// them. Field values stay JSON and are read by the field codecs at every build, as they would
// be from the file. Only a file whose structure is sound compiles; any other is built from the
// file each time, which reports its errors.
#pragma once

#include "platform/content/ContentFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/math/Vec3.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brix {

struct TemplatePlan {
    struct Step {
        const FieldInfo* field = nullptr; // nullptr: the "enabled" flag
        const nlohmann::json* value = nullptr;
        bool enabled = true;
    };
    struct Part {
        const TypeInfo* type = nullptr;
        std::vector<Step> steps; // in the file's key order
    };
    struct Object {
        std::string name = "GameObject";
        bool named = false;       // the file names it (a nested template's name is replaced)
        std::string templatePath; // a nested template, or empty
        std::optional<std::string> tag;
        int layer = -1, active = -1, dontDestroyOnLoad = -1; // -1: not in the file
        std::optional<Vec3> position, rotation, scale;       // rotation as Euler angles
        std::vector<Part> parts;
        std::vector<Object> children;
    };

    // The plan of a template file; nullptr when its structure is not sound (or a value of the
    // object keys is bad).
    static std::unique_ptr<TemplatePlan> compile(std::shared_ptr<const ContentFile> file,
                                                 const ComponentRegistry& registry);

    std::shared_ptr<const ContentFile> file; // holds the JSON the steps point into
    Object root;
};

} // namespace brix
