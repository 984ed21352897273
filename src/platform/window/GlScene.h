// Draws a SceneFrame with OpenGL 3.3: every box as an instance of one unit cube (flat shaded by
// a fixed sun and the scene's ambient light, then fogged as the scene's fog says) and the line
// segments unlit. Needs the window's GL context current while it lives.
#pragma once

#include "platform/window/SceneDraw.h"

namespace brix::window {

class GlScene {
public:
    GlScene();
    ~GlScene();
    GlScene(const GlScene&) = delete;
    GlScene& operator=(const GlScene&) = delete;

    // False (with the reason) when the shaders could not be built.
    bool ok() const { return ok_; }
    const std::string& problem() const { return problem_; }

    // Clears the framebuffer of `width` x `height` pixels and draws the frame into it.
    void draw(const SceneFrame& frame, int width, int height);

private:
    unsigned boxProgram_ = 0, lineProgram_ = 0;
    unsigned cubeVao_ = 0, cubeVbo_ = 0, instanceVbo_ = 0;
    unsigned lineVao_ = 0, lineVbo_ = 0;
    size_t instanceCapacity_ = 0, lineCapacity_ = 0;
    int uViewProj_ = -1, uEye_ = -1, uSun_ = -1, uAmbient_ = -1, uFog_ = -1, uFogMode_ = -1,
        uFogDensity_ = -1, uFogStart_ = -1, uFogEnd_ = -1, uFogColor_ = -1, uLineViewProj_ = -1;
    bool ok_ = false;
    std::string problem_;
};

} // namespace brix::window
