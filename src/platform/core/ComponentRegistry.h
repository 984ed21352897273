// Maps component type names (as written in scene and template data) to their TypeInfo. Filled
// once at start-up by the register functions of the platform and the game, then only read.
#pragma once

#include "platform/core/ComponentType.h"

#include <map>
#include <string>
#include <vector>

namespace brix {

class ComponentRegistry {
public:
    template <class T> ComponentRegistry& add() {
        const TypeInfo& t = typeInfo<T>();
        byName_[t.name] = &t;
        return *this;
    }
    const TypeInfo* find(std::string_view name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : it->second;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [n, t] : byName_)
            out.push_back(n);
        return out;
    }

private:
    std::map<std::string, const TypeInfo*, std::less<>> byName_;
};

} // namespace brix
