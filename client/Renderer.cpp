#include "client/Renderer.h"

#include <GLES3/gl3.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "client/WorldRenderer.h"

namespace client {

namespace {

GLuint compile(GLenum type, const char* src, std::string* error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = log;
        return 0;
    }
    return s;
}

GLuint program(const char* vs, const char* fs, std::string* error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aNormal");
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = "shader program did not link";
        return 0;
    }
    return p;
}

const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aNormal.xy;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, aPos.y / uScreen.y * 2.0 - 1.0, 0.0, 1.0);
})";
const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uFont;
uniform int uText;
out vec4 outColor;
void main() {
    float a = uText == 1 ? texture(uFont, vUv).r : 1.0;
    outColor = vec4(uColor.rgb, uColor.a * a);
})";

}  // namespace

struct Renderer::Impl {
    WorldRenderer world;
    GLuint uiProgram = 0;
    GLuint quadVao = 0, quadVbo = 0;
    GLuint font = 0;
    std::vector<stbtt_bakedchar> glyphs = std::vector<stbtt_bakedchar>(96);
    static constexpr int kAtlas = 512;
    static constexpr float kBakedSize = 32;

    void quads(const std::vector<float>& verts) {
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size() / 6));
    }
    static void rect(std::vector<float>& v, float x, float y, float w, float h, float u0 = 0,
                     float v0 = 0, float u1 = 0, float v1 = 0) {
        float p[6][4] = {{x, y, u0, v1}, {x + w, y, u1, v1},     {x + w, y + h, u1, v0},
                         {x, y, u0, v1}, {x + w, y + h, u1, v0}, {x, y + h, u0, v0}};
        for (auto& q : p) v.insert(v.end(), {q[0], q[1], 0, q[2], q[3], 0});
    }
    void fill(float x, float y, float w, float h, const float* color) {
        std::vector<float> v;
        rect(v, x, y, w, h);
        glUniform4fv(glGetUniformLocation(uiProgram, "uColor"), 1, color);
        glUniform1i(glGetUniformLocation(uiProgram, "uText"), 0);
        quads(v);
    }
    float textWidth(const std::string& s, float scale) {
        float w = 0;
        for (char c : s)
            if (c >= 32 && c < 127) w += glyphs[size_t(c - 32)].xadvance * scale;
        return w;
    }
    void text(const std::string& s, float cx, float cy, float px, const float* color, float maxW) {
        if (s.empty()) return;
        float scale = px / kBakedSize;
        float w = textWidth(s, scale);
        if (maxW > 0 && w > maxW) {
            scale *= maxW / w;
            w = maxW;
        }
        float x = cx - w / 2, baseline = cy - px * scale / (px / kBakedSize) * 0.35f;
        std::vector<float> v;
        for (char c : s) {
            if (c < 32 || c >= 127) continue;
            const stbtt_bakedchar& g = glyphs[size_t(c - 32)];
            float gx = x + g.xoff * scale, gw = float(g.x1 - g.x0) * scale,
                  gh = float(g.y1 - g.y0) * scale;
            float gy = baseline - (g.yoff * scale) - gh;
            rect(v, gx, gy, gw, gh, float(g.x0) / kAtlas, float(g.y0) / kAtlas,
                 float(g.x1) / kAtlas, float(g.y1) / kAtlas);
            x += g.xadvance * scale;
        }
        glUniform4fv(glGetUniformLocation(uiProgram, "uColor"), 1, color);
        glUniform1i(glGetUniformLocation(uiProgram, "uText"), 1);
        glBindTexture(GL_TEXTURE_2D, font);
        quads(v);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::init(const std::string& fontPath, std::string* error) {
    Impl& r = *impl_;
    r.uiProgram = program(kUiVs, kUiFs, error);
    if (!r.uiProgram || !r.world.init(error)) return false;
    glGenVertexArrays(1, &r.quadVao);
    glGenBuffers(1, &r.quadVbo);
    glBindVertexArray(r.quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.quadVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));

    std::ifstream in(fontPath, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    if (ttf.empty()) {
        if (error) *error = "cannot read the font " + fontPath;
        return false;
    }
    std::vector<unsigned char> atlas(size_t(Impl::kAtlas) * Impl::kAtlas);
    stbtt_BakeFontBitmap(ttf.data(), 0, Impl::kBakedSize, atlas.data(), Impl::kAtlas, Impl::kAtlas,
                         32, 96, r.glyphs.data());
    glGenTextures(1, &r.font);
    glBindTexture(GL_TEXTURE_2D, r.font);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Impl::kAtlas, Impl::kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return true;
}

void Renderer::draw(engine::World& world, int width, int height) {
    impl_->world.draw(world, width, height);
}

void Renderer::drawCard(int width, int height, const std::string& title, const std::string& line) {
    Impl& r = *impl_;
    glDisable(GL_DEPTH_TEST);
    glUseProgram(r.uiProgram);
    glUniform2f(glGetUniformLocation(r.uiProgram, "uScreen"), float(width), float(height));
    float W = float(width), H = float(height);
    const float shade[4] = {0, 0, 0, 0.85f};
    const float card[4] = {0.95f, 0.95f, 0.85f, 1};
    const float ink[4] = {0.1f, 0.1f, 0.1f, 1};
    r.fill(0, 0, W, H, shade);
    r.fill(W * 0.2f, H * 0.25f, W * 0.6f, H * 0.5f, card);
    r.text(title, W / 2, H * 0.58f, 48 * H / 720, ink, W * 0.55f);
    r.text(line, W / 2, H * 0.42f, 28 * H / 720, ink, W * 0.55f);
}

}  // namespace client

namespace client {

void Renderer::drawAdView(int width, int height, float x, float y, float w, float h,
                          const std::string& text) {
    Impl& r = *impl_;
    glDisable(GL_DEPTH_TEST);
    glUseProgram(r.uiProgram);
    glUniform2f(glGetUniformLocation(r.uiProgram, "uScreen"), float(width), float(height));
    const float card[4] = {1, 0.85f, 0.2f, 0.95f};
    const float ink[4] = {0.1f, 0.1f, 0.1f, 1};
    r.fill(x, y, w, h, card);
    r.text(text, x + w / 2, y + h / 2, 22 * float(height) / 720, ink, w * 0.9f);
}

}  // namespace client
