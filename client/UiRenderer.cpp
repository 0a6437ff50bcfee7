#include "client/UiRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "client/GlyphAtlas.h"
#include "client/Programs.h"
#include "platform/Control.h"

namespace client {

namespace {

const char* kVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
})";
// Glyphs take their coverage from the font atlas; everything else is flat colour, drawn by
// a shader of its own so that its pixels (most of the UI's) sample no texture. Both hand
// their fragments one four-part value, as the world's shader does: a software rasteriser
// builds its triangle set-up afresh for each shape of fragment inputs, some milliseconds of
// the first frame each. A glyph's carries its place in the atlas, its ink's place in the
// run's palette of inks, and its alpha.
const char* kTextVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec4 vGlyph;
void main() {
    vGlyph = vec4(aUv, aColor.r, aColor.a);
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
})";
// The atlas holds each glyph's distance to its outline (0.5 on the edge, more inside), so a
// glyph drawn at any size keeps a sharp edge: the edge is smoothed over the width of one
// screen pixel, however far the atlas is stretched. How far that is comes with the glyph,
// in the fraction of its ink's place (the distance changes by a known step a baked pixel):
// asking the rasteriser for the distance's slope on screen costs a software one about a
// quarter of the text's drawing. The same distance gives the text its soft outline, about
// a 24th of its size wide (two baked pixels, or one screen pixel for small text), in one
// pass: the ink over its outline, each with its own share of the alpha. Each ink of a run
// has its outline's colour and strength beside it (0 for text drawn without one).
const char* kTextFs = R"(#version 300 es
precision mediump float;
in vec4 vGlyph;
uniform vec3 uInk[16];
uniform vec4 uOutline[16];
uniform sampler2D uFont;
out vec4 outColor;
void main() {
    float d = texture(uFont, vGlyph.xy).r;
    float ink = floor(vGlyph.z);
    float edge = vGlyph.z - ink;
    int i = int(ink);
    vec4 outline = uOutline[i];
    float width = max(edge * 1.19, 0.2);
    float inked = smoothstep(0.5 - edge, 0.5 + edge, d) * vGlyph.w;
    float lined = smoothstep(0.5 - width - edge, 0.5 - width + edge, d) * outline.a * vGlyph.w *
                  (1.0 - inked);
    float alpha = inked + lined;
    outColor = vec4((uInk[i] * inked + outline.rgb * lined) / max(alpha, 0.004), alpha);
})";
const char* kFlatFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor;
})";

constexpr int kFloats = 8;  // x, y, u, v, r, g, b, a
constexpr int kAtlas = GlyphAtlas::kSize;
constexpr float kBaked = GlyphAtlas::kBaked;

struct Rgba {
    float r, g, b, a;
};

}  // namespace

struct UiRenderer::Impl {
    GLuint glyphProgram = 0, flatProgram = 0, vao = 0, vbo = 0, font = 0;
    GLint glyphScreen = -1, flatScreen = -1, glyphInk = -1, glyphOutline = -1;
    size_t capacity = 0;  // floats the GL buffer holds
    std::vector<float> verts;
    /// Where each run of glyphs or of flat shapes starts (in vertices), in drawing order; a
    /// run of glyphs has up to kInks inks, which its vertices name by their place.
    static constexpr int kInks = 16;
    struct Run {
        size_t first;
        bool text;
        int inks = 0;
        std::array<float, kInks * 3> ink{};
        std::array<float, kInks * 4> outline{};  // each ink's outline: colour, strength
    };
    std::vector<Run> runs;
    GlyphAtlas atlas;  // its texels go to the texture once it is made
    ui::Font metrics;
    ui::Layout layout{metrics};
    float fade = 0;
    // The cut between two scenes, hidden under black that clears as the new one shows.
    engine::Serial sceneRoot = 0;
    float sceneFade = 0;
    std::string lastFullScreen;
    float fullScreenSeconds = 0;
    float clock = 0;
    bool outlining = false;  // the glyphs now written have an outline (text, not line)

    /// `glyph`: for a glyph, the screen pixels a baked pixel of it covers; 0 for the rest.
    void vertex(float x, float y, float u, float v, Rgba c, float glyph) {
        bool isText = glyph > 0;
        if (runs.empty() || runs.back().text != isText)
            runs.push_back({verts.size() / kFloats, isText});
        if (!isText) {
            verts.insert(verts.end(), {x, y, u, v, c.r, c.g, c.b, c.a});
            return;
        }
        // A glyph's three corners (or six) share an ink: a full palette starts a new run
        // only between whole glyphs, at the first corner of a quad.
        int ink = inkOf(runs.back(), c, outlining);
        if (ink < 0 && (verts.size() / kFloats - runs.back().first) % 6 == 0) {
            runs.push_back({verts.size() / kFloats, true});
            ink = inkOf(runs.back(), c, outlining);
        }
        verts.insert(verts.end(), {x, y, u, v, float(std::max(ink, 0)) + edgeOf(glyph), 0, 0, c.a});
    }
    /// Half the width over which a glyph drawn `scale` times its baked size goes from
    /// backdrop to ink, in units of its distance field: one screen pixel's worth of the
    /// field's step (what the slope of the distance on screen came to, between its straight
    /// and its slanted edges), never so much as to reach the ink's place.
    static float edgeOf(float scale) {
        constexpr float kStep = 128.0f / GlyphAtlas::kReach / 255;  // a baked pixel
        return std::clamp(0.84f * kStep / scale, 0.002f, 0.49f);
    }
    /// The ink's place in the run's palette, added if new; -1 when the palette is full. An
    /// outlined ink has a dark outline, a dark one a light outline.
    static int inkOf(Run& run, Rgba c, bool outlined) {
        const bool dark = c.r + c.g + c.b < 0.9f;
        const float strength = !outlined ? 0.0f : dark ? 0.45f : 0.55f;
        for (int i = 0; i < run.inks; ++i) {
            const float* k = &run.ink[size_t(i) * 3];
            if (k[0] == c.r && k[1] == c.g && k[2] == c.b &&
                run.outline[size_t(i) * 4 + 3] == strength)
                return i;
        }
        if (run.inks == kInks) return -1;
        float* k = &run.ink[size_t(run.inks) * 3];
        k[0] = c.r, k[1] = c.g, k[2] = c.b;
        float* o = &run.outline[size_t(run.inks) * 4];
        o[0] = o[1] = o[2] = dark ? 1.0f : 0.0f;
        o[3] = strength;
        return run.inks++;
    }
    // A shape with no alpha leaves every pixel as it was: it is not drawn (a fade's overlay
    // spans the whole screen, and a software rasteriser would blend all of it).
    void tri(float x0, float y0, float x1, float y1, float x2, float y2, Rgba c) {
        if (c.a <= 0) return;
        vertex(x0, y0, 0, 0, c, 0);
        vertex(x1, y1, 0, 0, c, 0);
        vertex(x2, y2, 0, 0, c, 0);
    }
    void quad(float x, float y, float w, float h, Rgba c, float u0 = 0, float v0 = 0, float u1 = 0,
              float v1 = 0, float text = 0) {
        if (c.a <= 0) return;
        vertex(x, y, u0, v0, c, text);
        vertex(x + w, y, u1, v0, c, text);
        vertex(x + w, y + h, u1, v1, c, text);
        vertex(x, y, u0, v0, c, text);
        vertex(x + w, y + h, u1, v1, c, text);
        vertex(x, y + h, u0, v1, c, text);
    }
    void frame(const ui::Box& b, float t, Rgba c) {
        quad(b.x, b.y, b.w, t, c);
        quad(b.x, b.bottom() - t, b.w, t, c);
        quad(b.x, b.y, t, b.h, c);
        quad(b.right() - t, b.y, t, b.h, c);
    }
    float lineWidth(std::string_view s, float scale) const {
        float w = 0;
        for (char c : s)
            if (c >= 32 && c < 127) w += atlas.glyphs[size_t(c - 32)].advance * scale;
        return w;
    }
    /// One line centred on (cx, baseline y).
    void line(std::string_view s, float cx, float baseline, float px, Rgba c) {
        float scale = px / kBaked;
        float x = cx - lineWidth(s, scale) / 2;
        for (char ch : s) {
            if (ch < 32 || ch >= 127) continue;
            const GlyphAtlas::Glyph& g = atlas.glyphs[size_t(ch - 32)];
            quad(x + g.xoff * scale, baseline + g.yoff * scale, float(g.x1 - g.x0) * scale,
                 float(g.y1 - g.y0) * scale, c, float(g.x0) / kAtlas, float(g.y0) / kAtlas,
                 float(g.x1) / kAtlas, float(g.y1) / kAtlas, scale);
            x += g.advance * scale;
        }
    }
    /// A fitted text in its box, with a soft dark outline so it reads over any backdrop.
    void text(std::string_view s, const ui::FittedText& fit, const ui::Box& box, Rgba c) {
        float lh = ui::Font::lineHeight(fit.px);
        float top = box.y + (box.h - lh * float(fit.lines)) / 2;
        outlining = true;
        for (int i = 0; i < fit.lines; ++i) {
            std::string_view l = s.substr(fit.start[size_t(i)], fit.length[size_t(i)]);
            float baseline = top + lh * float(i) + lh * 0.5f + fit.px * 0.36f;
            line(l, box.x + box.w / 2, baseline, fit.px, c);
        }
        outlining = false;
    }
    /// Simple text for the ads (fitted on the spot).
    void caption(std::string_view s, const ui::Box& box, float px, Rgba c) {
        ui::FittedText fit = ui::fitText(metrics, s, box.w, box.h, px);
        text(s, fit, box, c);
    }
    void icon(const std::string& name, const ui::Box& b, Rgba c) {
        float cx = b.x + b.w / 2, cy = b.y + b.h / 2, r = std::min(b.w, b.h) * 0.28f;
        if (name == "left") tri(cx - r, cy, cx + r * 0.7f, cy - r, cx + r * 0.7f, cy + r, c);
        if (name == "right") tri(cx + r, cy, cx - r * 0.7f, cy - r, cx - r * 0.7f, cy + r, c);
        if (name == "throttle" || name == "lean_forward")
            tri(cx, cy - r, cx - r, cy + r * 0.7f, cx + r, cy + r * 0.7f, c);
        if (name == "lean_back") tri(cx, cy + r, cx - r, cy - r * 0.7f, cx + r, cy - r * 0.7f, c);
        if (name == "brake") {
            // A brake disc over its name: nothing like the pause button's two bars.
            float dy = cy - r * 0.35f, dr = r * 0.9f;
            ring(cx, dy, dr * 0.62f, dr, c);
            ring(cx, dy, 0, dr * 0.3f, c);
            float px = std::min(b.w, b.h) * 0.2f;
            line("BRAKE", cx, dy + dr + px * 1.05f, px, c);
        }
    }
    /// A ring between two radii (a disc when the inner one is 0), of `sides` straight sides
    /// turned by `turn` radians.
    void ring(float cx, float cy, float inner, float outer, Rgba c, int sides = 24,
              float turn = 0) {
        const float step = float(engine::kTau) / float(sides);
        for (int i = 0; i < sides; ++i) {
            float a0 = turn + step * float(i), a1 = turn + step * float(i + 1);
            float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
            tri(cx + outer * c0, cy + outer * s0, cx + outer * c1, cy + outer * s1, cx + inner * c1,
                cy + inner * s1, c);
            if (inner > 0)
                tri(cx + outer * c0, cy + outer * s0, cx + inner * c1, cy + inner * s1,
                    cx + inner * c0, cy + inner * s0, c);
        }
    }
    /// A straight stroke `t` thick from (x0, y0) to (x1, y1).
    void stroke(float x0, float y0, float x1, float y1, float t, Rgba c) {
        float dx = x1 - x0, dy = y1 - y0, len = std::max(1e-3f, std::hypot(dx, dy));
        float nx = -dy / len * t / 2, ny = dx / len * t / 2;
        tri(x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, c);
        tri(x0 + nx, y0 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny, c);
    }
    /// The sound is off: a speaker struck through, on a dark disc.
    void muted(const ui::Box& b, Rgba c) {
        float cx = b.x + b.w / 2, cy = b.y + b.h / 2, r = std::min(b.w, b.h) * 0.5f;
        ring(cx, cy, 0, r, {0.05f, 0.06f, 0.1f, 0.6f});
        float s = r * 0.5f;  // the speaker: a box and its cone
        quad(cx - s * 1.1f, cy - s * 0.35f, s * 0.5f, s * 0.7f, c);
        tri(cx - s * 0.6f, cy - s * 0.35f, cx + s * 0.3f, cy - s, cx + s * 0.3f, cy + s, c);
        tri(cx - s * 0.6f, cy - s * 0.35f, cx + s * 0.3f, cy + s, cx - s * 0.6f, cy + s * 0.35f, c);
        const Rgba red{0.95f, 0.2f, 0.15f, c.a};
        stroke(cx - r * 0.62f, cy - r * 0.62f, cx + r * 0.62f, cy + r * 0.62f, r * 0.16f, red);
    }
    /// The guidance arrow: a bold block arrow (a wide head on a thick shaft), one shape that
    /// reads the same at a glance whichever way it turns, on a dark disc with a dark rim so
    /// it stands out on sky, road and walls alike.
    void arrow(const ui::Box& b, float angle, Rgba c) {
        float cx = b.x + b.w / 2, cy = b.y + b.h / 2, r = std::min(b.w, b.h) * 0.5f;
        ring(cx, cy, 0, r, {0.05f, 0.06f, 0.1f, 0.55f});
        float sn = std::sin(angle), cs = std::cos(angle);
        auto shape = [&](float scale, Rgba ink) {
            float k = r * 0.82f * scale;
            auto at = [&](float x, float y, float& ox, float& oy) {
                // y up in the arrow's own frame; the screen's y runs down.
                ox = cx + (x * cs + y * sn) * k;
                oy = cy - (-x * sn + y * cs) * k;
            };
            float hx, hy, lx, ly, rx, ry;  // the head
            at(0, 1, hx, hy);
            at(-0.85f, 0.05f, lx, ly);
            at(0.85f, 0.05f, rx, ry);
            tri(hx, hy, lx, ly, rx, ry, ink);
            float ax, ay, bx, by, dx, dy, ex, ey;  // the shaft
            at(-0.34f, 0.1f, ax, ay);
            at(0.34f, 0.1f, bx, by);
            at(0.34f, -0.95f, dx, dy);
            at(-0.34f, -0.95f, ex, ey);
            tri(ax, ay, bx, by, dx, dy, ink);
            tri(ax, ay, dx, dy, ex, ey, ink);
        };
        shape(1.12f, {0.05f, 0.05f, 0.08f, 0.9f});
        shape(1.0f, c);
    }
    void flush(float w, float h) {
        if (verts.empty()) return;
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(flatProgram);
        glUniform2f(flatScreen, w, h);
        glUseProgram(glyphProgram);
        glUniform2f(glyphScreen, w, h);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, font);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        if (verts.size() > capacity) {
            capacity = verts.capacity();
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity * sizeof(float)), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(verts.size() * sizeof(float)), verts.data());
        for (size_t i = 0; i < runs.size(); ++i) {
            size_t end = i + 1 < runs.size() ? runs[i + 1].first : verts.size() / kFloats;
            glUseProgram(runs[i].text ? glyphProgram : flatProgram);
            if (runs[i].text) {
                glUniform3fv(glyphInk, runs[i].inks, runs[i].ink.data());
                glUniform4fv(glyphOutline, runs[i].inks, runs[i].outline.data());
            }
            glDrawArrays(GL_TRIANGLES, GLint(runs[i].first), GLsizei(end - runs[i].first));
        }
        verts.clear();
        runs.clear();
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
UiRenderer::~UiRenderer() = default;

const ui::Layout& UiRenderer::layout() const {
    return impl_->layout;
}

bool UiRenderer::bake(const std::string& fontPath, std::string* error) {
    Impl& r = *impl_;
    if (!r.metrics.load(fontPath) || !r.atlas.bake(fontPath)) {
        if (error) *error = "cannot read the font " + fontPath;
        return false;
    }
    return true;
}

bool UiRenderer::init(Programs& programs, std::string* error) {
    Impl& r = *impl_;
    r.glyphProgram = programs.link(kTextVs, kTextFs, error);
    r.flatProgram = r.glyphProgram ? programs.link(kVs, kFlatFs, error) : 0;
    if (!r.glyphProgram || !r.flatProgram) return false;
    r.glyphScreen = glGetUniformLocation(r.glyphProgram, "uScreen");
    r.flatScreen = glGetUniformLocation(r.flatProgram, "uScreen");
    r.glyphInk = glGetUniformLocation(r.glyphProgram, "uInk");
    r.glyphOutline = glGetUniformLocation(r.glyphProgram, "uOutline");
    glGenVertexArrays(1, &r.vao);
    glGenBuffers(1, &r.vbo);
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    const GLsizei stride = kFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(4 * sizeof(float)));
    r.verts.reserve(1 << 16);
    r.runs.reserve(256);

    if (r.atlas.texels.empty()) {
        if (error) *error = "no font was baked";
        return false;
    }
    glGenTextures(1, &r.font);
    glBindTexture(GL_TEXTURE_2D, r.font);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlas, kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE,
                 r.atlas.texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    r.atlas.texels = {};  // the texture has them now
    return true;
}

void UiRenderer::draw(const engine::World& world, const ui::Screen& screen, float seconds) {
    Impl& r = *impl_;
    r.clock += seconds;
    r.layout.compute(world, screen);
    hits_.clear();
    const auto& elements = r.layout.elements();
    const float H = float(screen.height);
    for (int index : r.layout.drawOrder()) {
        const ui::Element& e = elements[size_t(index)];
        engine::GameObject o = e.object;
        const engine::Visual& v = *o.get<engine::Visual>();
        Rgba c{v.color[0], v.color[1], v.color[2], v.color[3]};
        const ui::Box& b = e.rect;
        if (const engine::Image* img = o.get<engine::Image>().get()) {
            Rgba ic{img->color[0], img->color[1], img->color[2], img->color[3]};
            const engine::Animator* anim = o.get<engine::Animator>().get();
            if (v.role == engine::UiRole::Overlay && anim) {
                // A fade: it darkens while its animator says so and clears after.
                float target = anim->getBool("Fade") ? 1.0f : 0.0f;
                float step = seconds * 2.5f;
                r.fade = target > r.fade ? std::min(target, r.fade + step)
                                         : std::max(target, r.fade - step);
                ic.a *= r.fade;
            } else if (img->fillAmount < 1) {
                r.quad(b.x, b.y, b.w, b.h, {ic.r * 0.3f, ic.g * 0.3f, ic.b * 0.3f, 0.6f});
            }
            if (v.icon == "arrow") {
                // A pointer turned by the object's own rotation: a turn about z is
                // counter-clockwise, the arrow's angle clockwise.
                float a = engine::radians(-o.eulerAngles().z);
                r.arrow(b, a, ic);
            } else if (v.icon == "muted") {
                r.muted(b, ic);
            } else if (v.icon == "stop") {
                // A road sign's octagon with its word.
                float cx = b.x + b.w / 2, cy = b.y + b.h / 2, rr = std::min(b.w, b.h) * 0.52f;
                r.ring(cx, cy, 0, rr, ic, 8, 0.3926991f);
                r.line("STOP", cx, cy + rr * 0.26f, rr * 0.72f, {1, 1, 1, ic.a});
            } else {
                r.quad(b.x, b.y, b.w * img->fillAmount, b.h, ic);
            }
        } else if (const engine::Slider* s = o.get<engine::Slider>().get()) {
            r.quad(b.x, b.y, b.w, b.h, {0.1f, 0.1f, 0.12f, 0.85f});
            float span = s->maxValue() - s->minValue();
            float f = span > 0 ? (s->value() - s->minValue()) / span : 0;
            r.quad(b.x, b.y, b.w * f, b.h, c);
            if (s->interactable && e.touch) {
                // The knob stays inside the slider's own rectangle.
                float knob = std::min(b.w, b.h * 0.6f);
                r.quad(b.x + (b.w - knob) * f, b.y, knob, b.h, {0.95f, 0.95f, 0.95f, 1});
            }
        } else if (o.get<engine::TextLabel>().get()) {
            // A label's backdrop shows only behind a shown text.
            const engine::TextLabel& t = *o.get<engine::TextLabel>();
            if (c.a > 0 && t.enabled && !t.text.empty()) r.quad(b.x, b.y, b.w, b.h, c);
        } else if (c.a > 0) {
            const engine::Control* control = o.get<engine::Control>().get();
            bool pressed = control && control->held();
            if (pressed)
                c = {std::min(1.0f, c.r + 0.3f), std::min(1.0f, c.g + 0.3f),
                     std::min(1.0f, c.b + 0.3f), 0.95f};
            r.quad(b.x, b.y, b.w, b.h, c);
            if (e.touch || e.open)
                r.frame(b, std::max(1.0f, screen.density * 1.5f),
                        {1, 1, 1, pressed ? 0.9f : 0.35f});
            if (!v.icon.empty()) r.icon(v.icon, b, {1, 1, 1, pressed ? 1.0f : 0.85f});
        }
        if (const engine::TextLabel* t = o.get<engine::TextLabel>().get();
            t && t->enabled && e.text.lines > 0)
            r.text(t->text, e.text, b, {t->color[0], t->color[1], t->color[2], t->color[3]});
        if (!e.blocked && (e.touch || (e.open && !r.layout.openPanels().empty() &&
                                       index == r.layout.openPanels().back())))
            hits_.push_back({o, b.x, H - b.bottom(), b.w, b.h});
    }
    // A new screen (its canvas is a new object, also when a level restarts) comes in from
    // black; the load itself is never held back.
    engine::Serial root = elements.empty() ? 0 : elements.front().object.serial();
    if (root != r.sceneRoot) {
        if (r.sceneRoot != 0) r.sceneFade = 1;
        r.sceneRoot = root;
    }
    if (r.sceneFade > 0) {
        r.quad(0, 0, float(screen.width), H, {0, 0, 0, std::min(1.0f, r.sceneFade)});
        r.sceneFade = std::max(0.0f, r.sceneFade - seconds / 0.45f);
    }
    r.flush(float(screen.width), H);
}

void UiRenderer::drawCaption(const ui::Screen& screen, const std::string& text) {
    Impl& r = *impl_;
    const float d = screen.density;
    const ui::Box safe = screen.safeArea();
    // Above the speedometer, below the course: where no control of a level lies.
    ui::Box b{safe.x + safe.w / 2 - 150 * d, safe.bottom() - 96 * d, 300 * d, 32 * d};
    r.quad(b.x, b.y, b.w, b.h, {0.05f, 0.07f, 0.12f, 0.8f});
    r.caption(text.c_str(), b, 16 * d, {1, 1, 1, 1});
}

void UiRenderer::drawAds(const ui::Screen& screen, const std::vector<ui::AdPlacement>& views,
                         const std::string& fullScreen) {
    Impl& r = *impl_;
    const Rgba card{0.98f, 0.98f, 0.96f, 1}, ink{0.12f, 0.12f, 0.15f, 1},
        accent{0.1f, 0.45f, 0.9f, 1}, badge{0.95f, 0.75f, 0.1f, 1};
    const float d = screen.density;
    auto view = [&](const ui::Box& b, const char* title, const char* line) {
        r.quad(b.x, b.y, b.w, b.h, card);
        r.frame(b, 2 * d, accent);
        // The "Test ad" badge in the corner, as ad networks mark their test creatives.
        ui::Box tag{b.x + 3 * d, b.y + 3 * d, 56 * d, 16 * d};
        r.quad(tag.x, tag.y, tag.w, tag.h, badge);
        r.caption("Test ad", tag, 11 * d, ink);
        float top = b.h > 100 * d ? b.y + 30 * d : b.y + 2 * d;
        r.caption(title, {b.x + 62 * d, top, b.w - 66 * d, std::min(b.h - 4 * d, 40 * d)}, 16 * d,
                  ink);
        if (line && b.h > 100 * d)
            r.caption(line, {b.x + 10 * d, b.y + 80 * d, b.w - 20 * d, b.h - 130 * d}, 14 * d, ink);
        if (b.h > 100 * d) {
            ui::Box cta{b.x + b.w / 2 - 70 * d, b.bottom() - 46 * d, 140 * d, 36 * d};
            r.quad(cta.x, cta.y, cta.w, cta.h, accent);
            r.caption("INSTALL", cta, 15 * d, {1, 1, 1, 1});
        }
    };
    for (const ui::AdPlacement& ad : views) {
        if (!ad.visible) continue;
        const engine::AdFormatRow& row = engine::rowOf(ad.format);
        char title[96];
        std::snprintf(title, sizeof title, "%s %gx%g", row.title ? row.title : row.name,
                      double(row.width), double(row.height));
        view(ad.box, title, row.line);
    }

    if (fullScreen != r.lastFullScreen) {
        r.lastFullScreen = fullScreen;
        r.fullScreenSeconds = r.clock;
    }
    if (!fullScreen.empty()) {
        const float W = float(screen.width), H = float(screen.height);
        float shown = r.clock - r.fullScreenSeconds;
        r.quad(0, 0, W, H, {0.05f, 0.07f, 0.12f, 0.97f});
        ui::Box safe = screen.safeArea();
        ui::Box b{safe.x + safe.w * 0.12f, safe.y + safe.h * 0.1f, safe.w * 0.76f, safe.h * 0.8f};
        r.quad(b.x, b.y, b.w, b.h, card);
        r.frame(b, 3 * d, accent);
        ui::Box tag{b.x + 6 * d, b.y + 6 * d, 64 * d, 20 * d};
        r.quad(tag.x, tag.y, tag.w, tag.h, badge);
        r.caption("Test ad", tag, 13 * d, ink);
        const char* title = fullScreen == "rewarded"       ? "Rewarded test ad"
                            : fullScreen == "appopen"      ? "Welcome back! (app-open test ad)"
                            : fullScreen == "interstitial" ? "Interstitial test ad"
                                                           : "Test ad";
        r.caption(title, {b.x + 20 * d, b.y + 36 * d, b.w - 40 * d, 44 * d}, 30 * d, ink);
        char line[96];
        if (fullScreen == "rewarded") {
            int left = int(std::ceil(5 - shown));
            if (left > 0)
                std::snprintf(line, sizeof line, "Reward in %d s...", left);
            else
                std::snprintf(line, sizeof line, "Reward granted! Tap to close.");
        } else {
            std::snprintf(line, sizeof line, "Tap anywhere to close.");
        }
        r.caption(line, {b.x + 20 * d, b.y + b.h * 0.5f, b.w - 40 * d, 40 * d}, 22 * d, accent);
        // The close mark in the corner, as full-screen ads show it.
        ui::Box close{b.right() - 40 * d, b.y + 6 * d, 34 * d, 34 * d};
        r.quad(close.x, close.y, close.w, close.h, {0.2f, 0.2f, 0.25f, 0.9f});
        r.caption("X", close, 20 * d, {1, 1, 1, 1});
    }
    if (r.layout.covered()) {
        // Too small a screen for the game: a cover saying so, over everything.
        const float W = float(screen.width), H = float(screen.height);
        r.quad(0, 0, W, H, {0.04f, 0.05f, 0.09f, 1});
        const float px = std::min(W, H) * 0.09f;
        r.caption("SCREEN TOO SMALL", {W * 0.05f, H * 0.22f, W * 0.9f, px * 2.6f}, px,
                  {1, 0.8f, 0.2f, 1});
        char need[128];
        std::snprintf(need, sizeof need,
                      "Pillion needs at least %g x %g. Turn the phone sideways or make the "
                      "window larger.",
                      double(ui::Screen::kFloorWidth), double(ui::Screen::kFloorHeight));
        r.caption(need, {W * 0.08f, H * 0.5f, W * 0.84f, H * 0.4f}, px * 0.55f, {1, 1, 1, 1});
    }
    r.flush(float(screen.width), float(screen.height));
}

}  // namespace client
