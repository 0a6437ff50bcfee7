#include "client/Mesh.h"

#include <algorithm>
#include <cmath>

namespace client {

namespace {
/// A face or axis too short to have a direction points up.
Vec3 normalised(Vec3 v) {
    return engine::normalized(v, {0, 1, 0});
}
uint8_t byteOf(float f) {
    return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
}
int8_t signedByteOf(float f) {
    return int8_t(std::clamp(f, -1.0f, 1.0f) * 127.0f);
}
/// Two unit vectors perpendicular to `axis` and to each other.
void basis(Vec3 axis, Vec3& u, Vec3& v) {
    Vec3 other = std::abs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    u = normalised(engine::cross(other, axis));
    v = engine::cross(axis, u);
}
}  // namespace

void Bounds::add(Vec3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Bounds::add(const Bounds& o) {
    // An empty box holds inverted 1e30 limits; adding those as points would stretch this one to
    // that size.
    if (o.empty()) return;
    add(o.min);
    add(o.max);
}

// The axes are used as given: their lengths scale the shape, and a mirrored set turns faces
// inwards.
void MeshBuilder::setFrame(Vec3 origin, Vec3 xAxis, Vec3 yAxis, Vec3 zAxis) {
    origin_ = origin;
    ax_ = xAxis;
    ay_ = yAxis;
    az_ = zAxis;
}

Vec3 MeshBuilder::apply(Vec3 p) const {
    return origin_ + ax_ * p.x + ay_ * p.y + az_ * p.z;
}

// The spare byte after the normal carries the emissive flag, and alpha comes from the builder, not
// from the colour.
Vertex MeshBuilder::vertexAt(Vec3 p, Vec3 n, const Colour& colour) const {
    return {p.x,
            p.y,
            p.z,
            signedByteOf(n.x),
            signedByteOf(n.y),
            signedByteOf(n.z),
            int8_t(emissive_ ? 1 : 0),
            byteOf(colour.r),
            byteOf(colour.g),
            byteOf(colour.b),
            byteOf(alpha_)};
}

uint32_t MeshBuilder::put(Vec3 p, Vec3 n, const Colour& colour) {
    vertices.push_back(vertexAt(p, n, colour));
    bounds.add(p);
    return uint32_t(vertices.size() - 1);
}

void MeshBuilder::tri(Vec3 a, Vec3 b, Vec3 c, Colour colour) {
    a = apply(a), b = apply(b), c = apply(c);
    Vec3 n = normalised(engine::cross(b - a, c - a));
    for (Vec3 p : {a, b, c}) indices.push_back(put(p, n, colour));
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Colour colour) {
    a = apply(a), b = apply(b), c = apply(c), d = apply(d);
    Vec3 n = normalised(engine::cross(b - a, c - a));
    // Long faces are cut into cells so that the fog, worked out per vertex from the distance
    // to the camera, stays right across them (a face's light is the same all over it). Up to
    // kFogStart there is no fog; a cell reaching past it blends its corners' fog in a straight
    // line, which starts the fog up to a quarter of the cell early (for 60 m cells 2.6 % of
    // the way to the haze at most, a few steps of 8 bits) and strays from the distance's
    // curve by at most diagonal^2 / (8 x distance) metres (8 m of the fog's 570). Smaller
    // cells cost triangles, which a software rasteriser pays for in every tile they touch.
    constexpr float kCell = 60;
    int nu = std::max(1, int(std::ceil(std::max((b - a).length(), (c - d).length()) / kCell)));
    int nv = std::max(1, int(std::ceil(std::max((d - a).length(), (c - b).length()) / kCell)));
    const uint32_t first = uint32_t(vertices.size());
    // The grid's vertices share a normal and a colour: those are made once, and the grid is
    // written in place (a town is some hundred thousand of them).
    const Vertex shared = vertexAt({}, n, colour);
    vertices.resize(first + size_t(nu + 1) * size_t(nv + 1), shared);
    Vertex* out = vertices.data() + first;
    for (int i = 0; i <= nu; ++i)
        for (int j = 0; j <= nv; ++j) {
            float u = float(i) / float(nu), v = float(j) / float(nv);
            Vec3 ab = a + (b - a) * u, dc = d + (c - d) * u;
            Vec3 p = ab + (dc - ab) * v;
            out->x = p.x, out->y = p.y, out->z = p.z;
            ++out;
            bounds.add(p);
        }
    const size_t at0 = indices.size();
    indices.resize(at0 + size_t(nu) * size_t(nv) * 6);
    uint32_t* k = indices.data() + at0;
    auto at = [&](int i, int j) { return first + uint32_t(i * (nv + 1) + j); };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            k[0] = at(i, j), k[1] = at(i + 1, j), k[2] = at(i + 1, j + 1);
            k[3] = at(i, j), k[4] = at(i + 1, j + 1), k[5] = at(i, j + 1);
            k += 6;
        }
}

// Each face lists its corners so that the normal points out: on +x the first edge runs along +y
// and the next along +z, and y cross z is x.
void MeshBuilder::box(Vec3 c, Vec3 s, Colour colour, unsigned faces) {
    Vec3 h = s * 0.5f;
    auto P = [&](float x, float y, float z) {
        return Vec3{c.x + x * h.x, c.y + y * h.y, c.z + z * h.z};
    };
    if (faces & 1) quad(P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1), colour);
    if (faces & 2) quad(P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), P(-1, -1, -1), colour);
    if (faces & 4) quad(P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), colour);
    if (faces & 8) quad(P(-1, -1, 1), P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), colour);
    if (faces & 16) quad(P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), P(-1, -1, 1), colour);
    if (faces & 32) quad(P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1), colour);
}

void MeshBuilder::cylinder(Vec3 a, Vec3 b, float r, int segments, Colour colour, bool caps) {
    Vec3 axis = normalised(b - a), u, v;
    basis(axis, u, v);
    for (int i = 0; i < segments; ++i) {
        float a0 = float(engine::kTau) * float(i) / float(segments),
              a1 = float(engine::kTau) * float(i + 1) / float(segments);
        Vec3 d0 = u * (std::cos(a0) * r) + v * (std::sin(a0) * r);
        Vec3 d1 = u * (std::cos(a1) * r) + v * (std::sin(a1) * r);
        quad(a + d0, a + d1, b + d1, b + d0, colour);
        if (caps) {
            tri(b, b + d0, b + d1, colour);
            tri(a, a + d1, a + d0, colour);
        }
    }
}

void MeshBuilder::cone(Vec3 base, Vec3 tip, float r, int segments, Colour colour) {
    Vec3 axis = normalised(tip - base), u, v;
    basis(axis, u, v);
    for (int i = 0; i < segments; ++i) {
        float a0 = float(engine::kTau) * float(i) / float(segments),
              a1 = float(engine::kTau) * float(i + 1) / float(segments);
        Vec3 d0 = u * (std::cos(a0) * r) + v * (std::sin(a0) * r);
        Vec3 d1 = u * (std::cos(a1) * r) + v * (std::sin(a1) * r);
        tri(base + d0, base + d1, tip, colour);
        tri(base, base + d1, base + d0, colour);
    }
}

void MeshBuilder::ball(Vec3 c, Vec3 radii, Colour colour, int rings, int segments) {
    auto at = [&](int ring, int seg) {
        float lat = float(engine::kPi) * (float(ring) / float(rings) - 0.5f);
        float lon = float(engine::kTau) * float(seg) / float(segments);
        return Vec3{c.x + radii.x * std::cos(lat) * std::cos(lon), c.y + radii.y * std::sin(lat),
                    c.z + radii.z * std::cos(lat) * std::sin(lon)};
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            Vec3 a = at(i, j), b = at(i, j + 1), cc = at(i + 1, j + 1), d = at(i + 1, j);
            if (i == 0)
                tri(a, d, cc, colour);
            else if (i == rings - 1)
                tri(a, d, b, colour);
            else
                quad(a, d, cc, b, colour);
        }
    }
}

// Expects x0 < x1 and z0 < z1, or the faces turn inwards. The underside is left open, and the
// sides get darker colours on top of any lighting from their normals.
void MeshBuilder::wedge(float x0, float x1, float z0, float z1, float h0, float h1, float bottom,
                        Colour colour) {
    Vec3 a{x0, bottom, z0}, b{x1, bottom, z0}, c{x1, bottom, z1}, d{x0, bottom, z1};
    Vec3 ta{x0, h0, z0}, tb{x1, h0, z0}, tc{x1, h1, z1}, td{x0, h1, z1};
    quad(ta, td, tc, tb, colour);       // top
    quad(b, tb, tc, c, colour * 0.8f);  // +x side
    quad(d, td, ta, a, colour * 0.8f);  // -x side
    quad(a, ta, tb, b, colour * 0.7f);  // front (low end)
    quad(c, tc, td, d, colour * 0.7f);  // back (high end)
}

}  // namespace client
