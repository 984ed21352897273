// The 32 named layers of the physics world, which pairs of layers collide, and the layer that
// rays ignore by default. Read once from data (data/physics/layers.json) when the physics system
// is installed; the game may change collisions between layers at run time. Plain data, no Bullet.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace brix {

// The layers a query looks at. Default-constructed it means the default raycast layers (every
// layer but the one rays ignore); any other set is given as bits, layer n = 1 << n.
struct LayerMask {
    uint32_t bits = 0;
    bool isDefault = true;
    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t b) : bits(b), isDefault(false) {}
    static constexpr LayerMask all() { return LayerMask(0xFFFFFFFFu); }
};

class LayerTable {
public:
    static constexpr int kCount = 32;
    static constexpr uint32_t kAll = 0xFFFFFFFFu;

    // Layer 0 "Default" and layer 1 "IgnoreRaycast" (the one rays skip); every pair collides.
    LayerTable();

    // Replaces the table with the JSON text: {"layers": [names by index], "ignoreRaycast": name,
    // "noCollision": [[a, b], ...]}. On an error the table is left as it was.
    bool parse(const std::string& text, std::string& error);
    bool load(const std::filesystem::path& file, std::string& error);

    // The layer's name ("" for an unnamed or out-of-range layer) and a name's layer (-1 if none).
    const std::string& name(int layer) const;
    int layer(std::string_view name) const;
    // A mask of the named layers; unknown names add nothing.
    uint32_t mask(std::initializer_list<std::string_view> names) const;

    bool collides(int a, int b) const;
    void setCollides(int a, int b, bool collide);
    // Layers that objects of `layer` collide with.
    uint32_t collisionMask(int layer) const;

    int ignoreRaycastLayer() const { return ignoreRaycast_; }
    // Every layer except the one rays ignore.
    uint32_t defaultRaycastMask() const { return kAll & ~(1u << ignoreRaycast_); }
    uint32_t resolve(LayerMask m) const { return m.isDefault ? defaultRaycastMask() : m.bits; }

private:
    static bool valid(int layer) { return layer >= 0 && layer < kCount; }

    std::array<std::string, kCount> names_;
    std::array<uint32_t, kCount> masks_;
    int ignoreRaycast_ = 1;
};

} // namespace brix
