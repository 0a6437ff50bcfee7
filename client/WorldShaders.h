#pragma once

namespace client::shaders {

/// Lit, fogged geometry: light and fog per vertex (the faces are flat, long ones cut into
/// cells), so a fragment only writes its colour: fill rate is what a software rasteriser
/// runs short of.
inline constexpr const char* kWorldVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec3 uCamera;
uniform vec3 uSun;
uniform float uTime;
uniform float uRim;
uniform int uWater;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(uModel) * aNormal.xyz);
    vec3 base = aColor.rgb;
    if (uWater == 1) {
        float a = world.x * 0.13 + uTime * 1.4, b = world.z * 0.11 - uTime * 1.0 + world.x * 0.04;
        world.y += 0.35 * sin(a) + 0.25 * sin(b);
        n = normalize(vec3(-0.046 * cos(a) - 0.01 * cos(b), 1.0, -0.028 * cos(b)));
        base *= 0.9 + 0.25 * (sin(a) * 0.5 + sin(b) * 0.5);
    }
    vec3 toCam = normalize(uCamera - world.xyz);
    float diffuse = max(dot(n, uSun), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = base * (0.2 + 0.3 * sky + 0.75 * diffuse);
    lit += uRim * pow(1.0 - max(dot(n, toCam), 0.0), 2.0) * vec3(0.55, 0.62, 0.75);
    if (uWater == 1) lit += vec3(0.7) * pow(max(dot(reflect(-uSun, n), toCam), 0.0), 24.0);
    if (aNormal.w > 0.0) lit = aColor.rgb;
    float fog = clamp((length(world.xyz - uCamera) - uFog.x) * uFog.y, 0.0, 1.0);
    vColor = vec4(mix(lit, uFogColor, fog), aColor.a);
    gl_Position = uViewProj * world;
})";

inline constexpr const char* kWorldFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor;
})";

/// The sky behind everything: a gradient from the haze at the horizon to the zenith, and
/// the sun. A dome of directions round the camera, drawn last among the opaque at the far
/// plane, so only uncovered pixels pay; its colour is worked out at the dome's vertices, which
/// lie close enough (2 degrees apart where the gradient turns) that what lies between them is
/// the same colour to within a step of 8 bits. Only the patch round the sun, whose disc has a
/// hard edge, works it out per pixel (kSunFs).
#define PILLION_SKY_COLOUR                                                               \
    "uniform vec3 uSun;\n"                                                               \
    "uniform vec3 uHorizon;\n"                                                           \
    "uniform vec3 uZenith;\n"                                                            \
    "vec3 skyColour(vec3 d, float disc) {\n"                                             \
    "    vec3 c = mix(uHorizon, uZenith, smoothstep(0.0, 0.45, d.y));\n"                 \
    "    float s = max(dot(d, uSun), 0.0);\n"                                            \
    "    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;\n"                                \
    "    return c + vec3(1.0, 0.9, 0.6) * (0.25 * s8 + disc * step(0.9993, s) * 1.5);\n" \
    "}\n"

inline constexpr const char* kSkyVs =
    "#version 300 es\n"
    "layout(location = 0) in vec3 aDir;\n"
    "uniform mat4 uViewProj;\n"
    "out vec3 vColor;\n" PILLION_SKY_COLOUR R"(void main() {
    vColor = skyColour(normalize(aDir), 0.0);
    // A direction, not a place: the camera's turn and lens alone, at the far plane.
    gl_Position = (uViewProj * vec4(aDir, 0.0)).xyww;
})";

inline constexpr const char* kSkyFs = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 outColor;
void main() {
    outColor = vec4(vColor, 1.0);
})";

inline constexpr const char* kSunVs = R"(#version 300 es
layout(location = 0) in vec3 aDir;
uniform mat4 uViewProj;
out vec3 vRay;
void main() {
    vRay = aDir;
    gl_Position = (uViewProj * vec4(aDir, 0.0)).xyww;
})";

inline constexpr const char* kSunFs =
    "#version 300 es\n"
    "precision highp float;\n"
    "in vec3 vRay;\n"
    "out vec4 outColor;\n" PILLION_SKY_COLOUR R"(void main() {
    outColor = vec4(skyColour(normalize(vRay), 1.0), 1.0);
})";

#undef PILLION_SKY_COLOUR

}  // namespace client::shaders
