/*
 * Keeps the layer names and one 32-bit mask per layer, in which bit b of mask a says that a and b
 * collide. setCollides() writes both halves of a pair, which keeps the matrix symmetric. load()
 * reads a file and hands its text to parse(), which fills a separate table and copies it over this
 * one only at the end, so a failed parse changes nothing.
 */
#include "platform/physics/LayerTable.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace brix {

LayerTable::LayerTable() {
    names_[0] = "Default";
    names_[1] = "IgnoreRaycast";
    masks_.fill(kAll);
}

const std::string& LayerTable::name(int layer) const {
    // Static because the returned reference has to outlive the call.
    static const std::string none;
    return valid(layer) ? names_[size_t(layer)] : none;
}

int LayerTable::layer(std::string_view n) const {
    // Unnamed layers are stored as "", so an empty name would otherwise match the first of them.
    if (n.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[size_t(i)] == n) return i;
    return -1;
}

uint32_t LayerTable::mask(std::initializer_list<std::string_view> names) const {
    // On a default table, "Default" and "IgnoreRaycast" together give 1 | 2 = 3.
    uint32_t m = 0;
    for (std::string_view n : names)
        if (int l = layer(n); l >= 0) m |= 1u << l;
    return m;
}

bool LayerTable::collides(int a, int b) const {
    return valid(a) && valid(b) && (masks_[size_t(a)] & (1u << b)) != 0;
}

void LayerTable::setCollides(int a, int b, bool collide) {
    if (!valid(a) || !valid(b)) return;
    if (collide) {
        masks_[size_t(a)] |= 1u << b;
        masks_[size_t(b)] |= 1u << a;
    } else {
        masks_[size_t(a)] &= ~(1u << b);
        masks_[size_t(b)] &= ~(1u << a);
    }
}

uint32_t LayerTable::collisionMask(int layer) const {
    return valid(layer) ? masks_[size_t(layer)] : 0;
}

bool LayerTable::parse(const std::string& text, std::string& error) {
    using nlohmann::json;
    // With exceptions turned off, malformed text comes back as a discarded value.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "the layer table must be a JSON object";
        return false;
    }
    LayerTable t;
    // Drops the constructor's names, which could otherwise clash with those in the text or linger
    // beside them. Its full masks and its ignored layer 1 stay as the defaults for absent keys.
    t.names_.fill("");
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "layers" && it.key() != "ignoreRaycast" && it.key() != "noCollision" &&
            it.key() != "//") {
            error = "unknown key '" + it.key() + "'";
            return false;
        }
    // A missing key becomes a null value, which fails the array test below.
    const json& layers = root.contains("layers") ? root["layers"] : json();
    if (!layers.is_array() || layers.empty() || layers.size() > size_t(kCount)) {
        error = "'layers' must be an array of 1 to 32 names";
        return false;
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i].is_string()) {
            error = "layer " + std::to_string(i) + " must be a name (\"\" for an unused layer)";
            return false;
        }
        std::string n = layers[i].get<std::string>();
        // Searches only the names stored so far, so it is the second use of a name that fails;
        // empty names may repeat.
        if (!n.empty() && t.layer(n) >= 0) {
            error = "layer name '" + n + "' is used twice";
            return false;
        }
        t.names_[i] = n;
    }
    if (root.contains("ignoreRaycast")) {
        const json& ir = root["ignoreRaycast"];
        int l = ir.is_string() ? t.layer(ir.get<std::string>()) : -1;
        if (l < 0) {
            error = "'ignoreRaycast' must name a layer of the table";
            return false;
        }
        t.ignoreRaycast_ = l;
    }
    if (root.contains("noCollision")) {
        const json& nc = root["noCollision"];
        if (!nc.is_array()) {
            error = "'noCollision' must be an array of [layer, layer] pairs";
            return false;
        }
        for (const json& pair : nc) {
            int a = -1, b = -1;
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
                a = t.layer(pair[0].get<std::string>());
                b = t.layer(pair[1].get<std::string>());
            }
            if (a < 0 || b < 0) {
                error = "'noCollision' entry " + pair.dump() + " must name two layers of the table";
                return false;
            }
            // Clears both directions; a pair that names one layer twice stops that layer from
            // colliding with itself.
            t.setCollides(a, b, false);
        }
    }
    *this = t;
    return true;
}

bool LayerTable::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "no layer table at " + file.string();
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (parse(ss.str(), error)) return true;
    error = file.string() + ": " + error;
    return false;
}

} // namespace brix
