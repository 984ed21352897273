// One parsed content file: its JSON tree and the name errors give it. Never changed once made,
// so every client program may read it at once. Only the content sources include this (it brings
// in the JSON library).
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace brix {

struct ContentFile {
    nlohmann::json root;
    std::string label;

    // Parses JSON text; nullptr with `error` set (naming `label`) when it is not well-formed JSON
    // or nests deeper than the loader allows.
    static std::shared_ptr<const ContentFile> parse(const std::string& text, const std::string& label,
                                                    std::string& error);
};

} // namespace brix
