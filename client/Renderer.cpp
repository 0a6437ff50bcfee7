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

namespace client {

using engine::GameObject;
using engine::Vec3;

namespace {

struct Mat4 {
    std::array<float, 16> m{};  // column major
    static Mat4 identity() {
        Mat4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[size_t(k * 4 + row)] * o.m[size_t(c * 4 + k)];
                r.m[size_t(c * 4 + row)] = s;
            }
        return r;
    }
};

Mat4 perspective(float fovDeg, float aspect, float nearZ, float farZ) {
    float f = 1.0f / std::tan(fovDeg * 0.5f * 0.017453292f);
    Mat4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = (farZ + nearZ) / (nearZ - farZ);
    r.m[11] = -1;
    r.m[14] = 2 * farZ * nearZ / (nearZ - farZ);
    return r;
}

/// Rotation and translation of a pose; the scene's z axis faces forward (left-handed y up),
/// so the view flips z for GL's right-handed clip space.
Mat4 pose(const engine::Quat& q, Vec3 p, Vec3 scale) {
    Vec3 x = q.rotate({1, 0, 0}), y = q.rotate({0, 1, 0}), z = q.rotate({0, 0, 1});
    Mat4 r = Mat4::identity();
    r.m[0] = x.x * scale.x, r.m[1] = x.y * scale.x, r.m[2] = x.z * scale.x;
    r.m[4] = y.x * scale.y, r.m[5] = y.y * scale.y, r.m[6] = y.z * scale.y;
    r.m[8] = z.x * scale.z, r.m[9] = z.y * scale.z, r.m[10] = z.z * scale.z;
    r.m[12] = p.x, r.m[13] = p.y, r.m[14] = p.z;
    return r;
}

Mat4 view(const engine::Quat& q, Vec3 p) {
    // Inverse of the camera's pose, then z flipped (the camera looks along its +z).
    engine::Quat inv = q.conjugate();
    Vec3 x = inv.rotate({1, 0, 0}), y = inv.rotate({0, 1, 0}), z = inv.rotate({0, 0, 1});
    Mat4 r = Mat4::identity();
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = -x.z;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = -y.z;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = -z.z;
    Vec3 t = inv.rotate(-p);
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = -t.z;
    return r;
}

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

const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uMvp * vec4(aPos, 1.0);
})";
const char* kMeshFs = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
uniform vec4 uColor;
out vec4 outColor;
void main() {
    float light = 0.45 + 0.55 * max(dot(normalize(vNormal), normalize(vec3(0.4, 1.0, 0.3))), 0.0);
    outColor = vec4(uColor.rgb * light, uColor.a);
})";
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

struct Mesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
};

Mesh upload(const std::vector<float>& data) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    m.count = GLsizei(data.size() / 6);
    return m;
}

std::vector<float> cubeData() {
    std::vector<float> d;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (auto& f : n) {
        Vec3 nn{f[0], f[1], f[2]};
        Vec3 u = std::abs(nn.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 v = engine::cross(nn, u);
        Vec3 c = nn * 0.5f;
        Vec3 q[4] = {c - u * 0.5f - v * 0.5f, c + u * 0.5f - v * 0.5f, c + u * 0.5f + v * 0.5f,
                     c - u * 0.5f + v * 0.5f};
        int idx[6] = {0, 1, 2, 0, 2, 3};
        for (int i : idx) d.insert(d.end(), {q[i].x, q[i].y, q[i].z, nn.x, nn.y, nn.z});
    }
    return d;
}

std::vector<float> cylinderData(int segments) {
    std::vector<float> d;
    for (int i = 0; i < segments; ++i) {
        float a0 = 6.2831853f * float(i) / float(segments),
              a1 = 6.2831853f * float(i + 1) / float(segments);
        Vec3 p0{0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)},
            p1{0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)};
        Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        auto put = [&](Vec3 p, float y, Vec3 nn) {
            d.insert(d.end(), {p.x, y, p.z, nn.x, nn.y, nn.z});
        };
        put(p0, -0.5f, n0), put(p1, -0.5f, n1), put(p1, 0.5f, n1);
        put(p0, -0.5f, n0), put(p1, 0.5f, n1), put(p0, 0.5f, n0);
        put({0, 0, 0}, 0.5f, {0, 1, 0}), put(p0, 0.5f, {0, 1, 0}), put(p1, 0.5f, {0, 1, 0});
        put({0, 0, 0}, -0.5f, {0, -1, 0}), put(p1, -0.5f, {0, -1, 0}), put(p0, -0.5f, {0, -1, 0});
    }
    return d;
}

}  // namespace

struct Renderer::Impl {
    GLuint meshProgram = 0, uiProgram = 0;
    Mesh cube, cylinder;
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
    r.meshProgram = program(kMeshVs, kMeshFs, error);
    r.uiProgram = program(kUiVs, kUiFs, error);
    if (!r.meshProgram || !r.uiProgram) return false;
    r.cube = upload(cubeData());
    r.cylinder = upload(cylinderData(20));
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
    Impl& r = *impl_;
    glViewport(0, 0, width, height);
    glClearColor(0.55f, 0.75f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<GameObject> objects = world.allObjects();

    // The scene's camera: the first active one.
    engine::Quat camRot;
    Vec3 camPos{0, 20, -60};
    float fov = 60;
    for (engine::Camera* c : world.componentsOfType<engine::Camera>()) {
        GameObject o = c->gameObject();
        if (!o.activeInHierarchy()) continue;
        camRot = o.rotation();
        camPos = o.position();
        fov = c->fieldOfView;
        break;
    }
    Mat4 vp = perspective(fov, float(width) / float(std::max(height, 1)), 0.3f, 2000) *
              view(camRot, camPos);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(r.meshProgram);
    GLint uMvp = glGetUniformLocation(r.meshProgram, "uMvp");
    GLint uModel = glGetUniformLocation(r.meshProgram, "uModel");
    GLint uColor = glGetUniformLocation(r.meshProgram, "uColor");
    for (GameObject o : objects) {
        engine::Visual* v = o.get<engine::Visual>().get();
        if (!v || v->shape == engine::Visual::Shape::Rect || !o.activeInHierarchy()) continue;
        Mat4 model = pose(o.rotation(), o.position(), v->size);
        Mat4 mvp = vp * model;
        glUniformMatrix4fv(uMvp, 1, GL_FALSE, mvp.m.data());
        glUniformMatrix4fv(uModel, 1, GL_FALSE, model.m.data());
        glUniform4fv(uColor, 1, v->color);
        const Mesh& mesh = v->shape == engine::Visual::Shape::Box ? r.cube : r.cylinder;
        glBindVertexArray(mesh.vao);
        glDrawArrays(GL_TRIANGLES, 0, mesh.count);
    }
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
