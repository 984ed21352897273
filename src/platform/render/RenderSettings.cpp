/*
 * Turns the engine's fog settings into a visibility share for a distance, and maps the fields and
 * fog mode names of scene data onto those settings. A mode name is parsed by the codec when data
 * is read, and fogVisibility later picks its formula from the stored mode.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"

#include <cmath>

namespace brix {

RenderSettings& RenderSettings::of(Engine& engine) {
    return engine.local<RenderSettings>();
}

float RenderSettings::fogVisibility(float distance) const {
    if (!fog) return 1.0f;
    // A negative distance counts as 0, which keeps the exponential modes from exceeding 1 for a
    // positive density.
    float d = std::max(distance, 0.0f);
    switch (fogMode) {
    case FogMode::Linear:
        // An empty or reversed range becomes a hard step at the start distance, which also avoids
        // dividing by zero below.
        if (fogEndDistance <= fogStartDistance) return d < fogStartDistance ? 1.0f : 0.0f;
        // From 10 to 45, a distance of 24 leaves (45 - 24) / 35 = 0.6.
        return mathf::clamp01((fogEndDistance - d) / (fogEndDistance - fogStartDistance));
    case FogMode::Exponential:
        return std::exp(-fogDensity * d);
    case FogMode::ExponentialSquared: {
        // Density 0.01 at distance 100 gives x = 1, so about 0.37 remains.
        float x = fogDensity * d;
        return std::exp(-x * x);
    }
    }
    return 1.0f;
}

void RenderSettings::describe(StructType<RenderSettings>& t) {
    t.field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogMode", &RenderSettings::fogMode)
        .field("fogDensity", &RenderSettings::fogDensity)
        .field("fogStartDistance", &RenderSettings::fogStartDistance)
        .field("fogEndDistance", &RenderSettings::fogEndDistance)
        .field("ambientLight", &RenderSettings::ambientLight);
}

bool FieldCodec<FogMode>::read(FieldValue v, FogMode& out, FieldContext& ctx) {
    std::string name;
    // On either failure out keeps its earlier value.
    if (!fields::readString(v, name, ctx)) return false;
    if (name == "linear")
        out = FogMode::Linear;
    else if (name == "exponential")
        out = FogMode::Exponential;
    else if (name == "exponentialSquared")
        out = FogMode::ExponentialSquared;
    else {
        ctx.error("unknown fog mode '" + name + "' (linear, exponential, exponentialSquared)");
        return false;
    }
    return true;
}

} // namespace brix
