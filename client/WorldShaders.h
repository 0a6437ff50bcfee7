/*
 * Holds the two GLSL ES 3.00 sources of the world program: the vertex stage places, lights and
 * fogs a vertex, and the fragment stage writes the interpolated result. With uWater at 1, two
 * travelling sine waves move the surface by at most 0.6, and the normal comes from their slopes,
 * such as 0.35 * 0.13, about 0.046. uFog holds a start distance and an inverse range: with (100,
 * 0.01), a vertex 150 away is half fogged.
 */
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
uniform float uPull;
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
    // Layers laid on a surface (markings on a road, shadows) are drawn a hair nearer along
    // the line of sight, the same pixels a little less deep, with no raster state per layer:
    // uPull is the share of the distance they come nearer, times the lens's depth term.
    gl_Position.z += uPull;
})";

// The name and type of vColor must match the vertex stage's output, or the program does not link.
// Alpha passes through unfogged.
inline constexpr const char* kWorldFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor;
})";

}  // namespace client::shaders
