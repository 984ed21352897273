// The scene's lighting state of one client program: fog and ambient light. Game code turns fog
// on and off (the match manager by mode, the options menus); the scene's SceneRenderSettings
// sets the rest from data; a window draws with these values. Reached with
// RenderSettings::of(engine).
#pragma once

#include "platform/core/Fields.h"
#include "platform/math/Color.h"

namespace brix {

class Engine;

// Linear: from none at fogStartDistance to full at fogEndDistance. Exponential: e^(-density d).
// ExponentialSquared: e^(-(density d)^2).
enum class FogMode : uint8_t { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};

    static RenderSettings& of(Engine& engine);

    // The share of a surface's own colour left at `distance` from the camera, 0..1 (the rest
    // is fog colour); 1 while fog is off.
    float fogVisibility(float distance) const;

    static void describe(StructType<RenderSettings>& t);
};

// "linear", "exponential", "exponentialSquared" in data.
template <> struct FieldCodec<FogMode> { static bool read(FieldValue v, FogMode& out, FieldContext& ctx); };

} // namespace brix
