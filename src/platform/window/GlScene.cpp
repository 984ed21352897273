/*
 * Builds two shader programs and their vertex layouts once, then draws the frames it is handed. If
 * a shader fails to build, the constructor keeps the reason, leaves ok_ false and makes no
 * buffers, and draw then only clears. Otherwise each draw uploads the frame's boxes and lines into
 * two buffers that grow on demand and are kept between frames. The attribute locations and uniform
 * names in the shader texts must match the constructor's setup, which in turn follows the fields
 * of BoxInstance and LineVertex.
 */
#include "platform/window/GlScene.h"

#include "platform/window/DriverAllocations.h"

#include <GL/glew.h>

#include <cstddef>
#include <string>
#include <vector>

namespace brix::window {

namespace {

// Locations 0 and 1 advance per cube corner, 2 to 7 per box; iM0 to iM3 are the columns of the
// model matrix. For a scale of (2, 1, 1) the cofactor columns are (1, 0, 0), (0, 2, 0) and (0, 0,
// 2), so a normal (1, 1, 0) becomes (1, 2, 0) and stays perpendicular to the stretched surface.
// When the scale collapses the result to zero, the untransformed normal is used, because a zero
// vector cannot be normalized.
const char* const kBoxVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in float iUnlit;
uniform mat4 uViewProj;
flat out vec3 vNormal;
flat out vec4 vColor;
flat out float vUnlit;
out vec3 vWorld;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    // The cofactor matrix turns normals under any scale, also a flat one, without an inverse.
    mat3 c = mat3(cross(m[1].xyz, m[2].xyz), cross(m[2].xyz, m[0].xyz), cross(m[0].xyz, m[1].xyz));
    vec3 n = c * aNormal;
    vNormal = dot(n, n) > 0.0 ? normalize(n) : aNormal;
    vColor = iColor;
    vUnlit = iUnlit;
    gl_Position = uViewProj * w;
}
)";

// With uAmbient 0.4, a face whose normal has a dot product of 0.5 with the sun gets 0.4 + 0.6 *
// 0.5 = 0.7 of its colour. v is the share of that colour left after fog: in mode 0, fog from 20 to
// 100 leaves (100 - 40) / 80 = 0.75 at distance 40. An end not beyond the start becomes a hard
// edge, which avoids dividing by zero. Mode 1 is exponential, other values exponential squared.
// Unlit boxes skip both light and fog.
const char* const kBoxFragment = R"(#version 330 core
flat in vec3 vNormal;
flat in vec4 vColor;
flat in float vUnlit;
in vec3 vWorld;
uniform vec3 uEye;
uniform vec3 uSun;
uniform float uAmbient;
uniform int uFog;
uniform int uFogMode;
uniform float uFogDensity;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
    vec3 c = vColor.rgb;
    if (vUnlit < 0.5) {
        c *= uAmbient + (1.0 - uAmbient) * max(dot(vNormal, uSun), 0.0);
        if (uFog != 0) {
            float d = length(vWorld - uEye);
            float v;
            if (uFogMode == 0)
                v = uFogEnd <= uFogStart ? (d < uFogStart ? 1.0 : 0.0) : clamp((uFogEnd - d) / (uFogEnd - uFogStart), 0.0, 1.0);
            else if (uFogMode == 1)
                v = exp(-uFogDensity * d);
            else {
                float x = uFogDensity * d;
                v = exp(-x * x);
            }
            c = mix(uFogColor, c, v);
        }
    }
    oColor = vec4(c, 1.0);
}
)";

// Line vertices are already in world space, so there is no model matrix here.
const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

// Returns 0 on failure, a name GL does not give to a shader, and puts the driver's log in
// `problem`, cut to fit the buffer. On success the caller must delete the shader.
unsigned compile(GLenum kind, const char* source, std::string& problem) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        problem = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned link(const char* vs, const char* fs, std::string& problem) {
    const GLuint v = compile(GL_VERTEX_SHADER, vs, problem);
    // Compiled only if the vertex shader was, so `problem` keeps the first error.
    const GLuint f = v ? compile(GL_FRAGMENT_SHADER, fs, problem) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL only marks an attached shader for deletion; it goes when the program does, so the
    // program's name is all that has to be kept.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        problem = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The unit cube around the origin: 6 faces of 2 triangles, position and face normal.
std::vector<float> cube() {
    std::vector<float> v;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& f : n) {
        // Two axes across the face.
        const float u[3] = {f[1] != 0 || f[2] != 0 ? 1.0f : 0.0f, f[0] != 0 ? 1.0f : 0.0f, 0};
        // w is the cross product of f and u, so u, w and f form a right-handed set and the corners
        // run counter-clockwise seen from outside. For the +X face, u is +Y and w is +Z, and
        // corner (-1, -1) lands at (0.5, -0.5, -0.5).
        const float w[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
        // Two triangles sharing a diagonal; 6 faces of 6 corners make the 36 vertices that draw
        // asks for.
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            for (int i = 0; i < 3; ++i)
                v.push_back(0.5f * (f[i] + c[0] * u[i] + c[1] * w[i]));
            v.insert(v.end(), {f[0], f[1], f[2]});
        }
    }
    return v;
}

} // namespace

GlScene::GlScene() {
    boxProgram_ = link(kBoxVertex, kBoxFragment, problem_);
    lineProgram_ = boxProgram_ ? link(kLineVertex, kLineFragment, problem_) : 0;
    if (!boxProgram_ || !lineProgram_) return;
    uViewProj_ = glGetUniformLocation(boxProgram_, "uViewProj");
    uEye_ = glGetUniformLocation(boxProgram_, "uEye");
    uSun_ = glGetUniformLocation(boxProgram_, "uSun");
    uAmbient_ = glGetUniformLocation(boxProgram_, "uAmbient");
    uFog_ = glGetUniformLocation(boxProgram_, "uFog");
    uFogMode_ = glGetUniformLocation(boxProgram_, "uFogMode");
    uFogDensity_ = glGetUniformLocation(boxProgram_, "uFogDensity");
    uFogStart_ = glGetUniformLocation(boxProgram_, "uFogStart");
    uFogEnd_ = glGetUniformLocation(boxProgram_, "uFogEnd");
    uFogColor_ = glGetUniformLocation(boxProgram_, "uFogColor");
    uLineViewProj_ = glGetUniformLocation(lineProgram_, "uViewProj");

    const std::vector<float> c = cube();
    glGenVertexArrays(1, &cubeVao_);
    // The vertex array records each attribute together with the buffer bound at that moment, so a
    // buffer must be bound before its glVertexAttribPointer calls.
    glBindVertexArray(cubeVao_);
    glGenBuffers(1, &cubeVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.size() * sizeof(float)), c.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(BoxInstance);
    // The matrix takes four locations, one column each: i = 2 feeds location 4 from byte 32 of
    // `model`. A divisor of 1 moves on once per box instead of once per vertex.
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(BoxInstance, model) + i * 4 * sizeof(float)));
        glVertexAttribDivisor(2 + i, 1);
    }
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BoxInstance, color)));
    glVertexAttribDivisor(6, 1);
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BoxInstance, unlit)));
    glVertexAttribDivisor(7, 1);

    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);
    ok_ = true;
}

// After a failed build some names are still 0 and are skipped.
GlScene::~GlScene() {
    if (cubeVbo_) glDeleteBuffers(1, &cubeVbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    if (cubeVao_) glDeleteVertexArrays(1, &cubeVao_);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
    if (boxProgram_) glDeleteProgram(boxProgram_);
    if (lineProgram_) glDeleteProgram(lineProgram_);
}

void GlScene::draw(const SceneFrame& f, int width, int height) {
    const DriverAllocations driver;
    glViewport(0, 0, width, height);
    // glClear obeys the scissor box, so one left enabled would keep part of the framebuffer
    // uncleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(f.clear.r, f.clear.g, f.clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ok_ || !f.hasCamera) return;
    // glClear ignores the viewport, so the whole framebuffer has the clear colour while the scene
    // fills just the camera's rectangle.
    glViewport(static_cast<GLint>(f.viewport.x), static_cast<GLint>(f.viewport.y),
               static_cast<GLsizei>(f.viewport.width), static_cast<GLsizei>(f.viewport.height));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Mirrored transforms turn faces round: both sides are drawn.
    glDisable(GL_CULL_FACE);

    if (!f.boxes.empty()) {
        glUseProgram(boxProgram_);
        glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, f.viewProjection.m.data());
        glUniform3f(uEye_, f.eye.x, f.eye.y, f.eye.z);
        // Points from the scene towards the sun, as the shader compares it with outward normals; a
        // face looking straight up gets a dot product of about 0.81.
        const Vec3 sun = Vec3{-0.4f, 1.0f, -0.6f}.normalized();
        glUniform3f(uSun_, sun.x, sun.y, sun.z);
        glUniform1f(uAmbient_, f.ambient);
        glUniform1i(uFog_, f.fog ? 1 : 0);
        glUniform1i(uFogMode_, f.fogMode);
        glUniform1f(uFogDensity_, f.fogDensity);
        glUniform1f(uFogStart_, f.fogStart);
        glUniform1f(uFogEnd_, f.fogEnd);
        glUniform3f(uFogColor_, f.fogColor.r, f.fogColor.g, f.fogColor.b);
        glBindVertexArray(cubeVao_);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const size_t bytes = f.boxes.size() * sizeof(BoxInstance);
        // Growing reserves double the need: 6000 bytes allocate 12000, and later frames up to that
        // size reuse the storage. The reallocation drops the old contents, so the upload must come
        // after it.
        if (bytes > instanceCapacity_) {
            instanceCapacity_ = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), f.boxes.data());
        glDrawArraysInstanced(GL_TRIANGLES, 0, 36, static_cast<GLsizei>(f.boxes.size()));
    }
    // Drawn after the boxes with the depth test still on, so boxes hide the line parts behind
    // them.
    if (!f.lines.empty()) {
        glUseProgram(lineProgram_);
        glUniformMatrix4fv(uLineViewProj_, 1, GL_FALSE, f.viewProjection.m.data());
        glBindVertexArray(lineVao_);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        const size_t bytes = f.lines.size() * sizeof(LineVertex);
        if (bytes > lineCapacity_) {
            lineCapacity_ = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineCapacity_), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), f.lines.data());
        // Takes the vertices in pairs, one segment each; an odd last vertex draws nothing.
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(f.lines.size()));
    }
    // Leaves no vertex array or program bound, depth testing off and the viewport back at full
    // size for whatever draws next.
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
}

} // namespace brix::window
