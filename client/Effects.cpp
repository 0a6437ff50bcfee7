/*
 * Simulates short-lived particles in a fixed pool and turns them into triangles. Each update first
 * ages and moves the live ones, then scans the scene's entries for rain, sparks and the sea's
 * height, and last goes through the bodies for dust and splashes, which need that height. Emission
 * is by debt: time adds a fraction of a particle, and whole ones are spawned and subtracted, so
 * the rate does not depend on the frame length. Writing changes nothing in the pool.
 */
#include "client/Effects.h"

#include <algorithm>
#include <cmath>

namespace client {

// The top 24 bits of the state are divided by 2^24, which a float holds exactly, so the result can
// be 0 but stays below 1. The seed starts fixed, so the same calls give the same sequence.
float Effects::random() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return float(seed_ >> 8) / float(1u << 24);
}

// When the pool is full the new particle is dropped and the live ones stay.
void Effects::spawn(const Particle& p) {
    if (count_ < kCapacity) pool_[size_t(count_++)] = p;
}

void Effects::update(float dt, const SceneView& view, Vec3 camera) {
    if (dt <= 0) return;
    // Age and move what is alive, dropping the dead by swapping in the last.
    for (int i = 0; i < count_;) {
        Particle& p = pool_[size_t(i)];
        p.age += dt;
        if (p.age >= p.life) {
            // The index stays put, because the particle moved in from the end has not been aged
            // yet this frame.
            p = pool_[size_t(--count_)];
            continue;
        }
        p.velocity.y -= p.gravity * dt;
        p.position += p.velocity * dt;
        p.size += p.grow * dt;
        ++i;
    }

    bool raining = false;
    // So low that without an active sea no ordinary height passes the splash test below.
    float seaLevel = -1e9f;
    for (const Entry& e : view.entries()) {
        if (e.kind != ModelKind::Rain && e.kind != ModelKind::Sparks && e.kind != ModelKind::Sea)
            continue;
        if (!e.object.activeInHierarchy()) continue;
        if (e.kind == ModelKind::Rain) raining = true;
        // The surface is the top of the sea's box: a centre at -2 with height 1 gives -1.5. The
        // highest active sea wins.
        if (e.kind == ModelKind::Sea)
            seaLevel = std::max(seaLevel, e.object.position().y + e.visual->size.y / 2);
        if (e.kind == ModelKind::Sparks) {
            // 90 sparks a second for each active object. A dt of 0.02 adds 1.8: one spark now and
            // 0.8 carried over, then 2.6 and two sparks.
            sparkDebt_ += dt * 90;
            Vec3 at = e.object.position();
            const Colour palette[4] = {
                {1, 0.3f, 0.2f}, {1, 0.85f, 0.2f}, {0.3f, 1, 0.4f}, {0.3f, 0.6f, 1}};
            for (; sparkDebt_ >= 1; sparkDebt_ -= 1) {
                Particle s;
                s.position = at + Vec3{spread() * 5, 0, spread() * 0.5f};
                s.velocity = {spread() * 4, 7 + random() * 6, spread() * 4};
                s.gravity = 9.8f;
                s.life = 1.0f + random() * 0.6f;
                s.size = 0.14f;
                // The factor just under 4 keeps the index within 0 to 3.
                s.colour = palette[int(random() * 3.99f)];
                spawn(s);
            }
        }
    }
    if (raining) {
        // One flag for all rain objects, so several do not thicken the rain. At 900 drops a second
        // living 1.1 s, about 990 are alive, roughly half the pool.
        rainDebt_ += dt * 900;
        for (; rainDebt_ >= 1; rainDebt_ -= 1) {
            Particle r;
            r.position = camera + Vec3{spread() * 28, 6 + random() * 12, spread() * 28};
            r.velocity = {1.5f, -22, 0.5f};
            r.life = 1.1f;
            r.size = 0.025f;
            r.colour = {0.75f, 0.82f, 0.95f};
            r.alpha = 0.55f;
            r.streak = true;
            spawn(r);
        }
    }

    const std::vector<BodyMotion>& bodies = view.bodies();
    // The per-body arrays go by position in this list, so a body must keep its place between
    // updates. Bodies beyond the arrays' length get neither dust nor splash.
    for (size_t i = 0; i < bodies.size() && i < dustDebt_.size(); ++i) {
        const BodyMotion& b = bodies[i];
        if (!b.body.exists() || !b.body.activeInHierarchy() || !b.seen) continue;
        Vec3 at = b.body.position();
        engine::Quat q = b.body.rotation();
        // Hard throttle: strong forward acceleration on the ground kicks up dust.
        if (!b.airborne && b.accel > 2.5f && b.speed > 0.3f && b.speed < 28) {
            // Puffs per second grow with acceleration: 5 gives 40, and from 7.5 on the cap of 60
            // holds.
            dustDebt_[i] += dt * std::min(60.0f, b.accel * 8);
            Vec3 wheel = at + q.rotate({0, b.groundOffset + 0.1f, -kWheelBase / 2 - 0.2f});
            for (; dustDebt_[i] >= 1; dustDebt_[i] -= 1) {
                Particle d;
                d.position = wheel + Vec3{spread() * 0.2f, 0, spread() * 0.2f};
                d.velocity = q.rotate({spread() * 0.8f, 0.6f + random(), -1.5f - random()});
                d.life = 0.7f + random() * 0.5f;
                d.size = 0.1f;
                d.grow = 0.55f;
                d.colour = {0.62f, 0.58f, 0.52f};
                d.alpha = 0.3f;
                spawn(d);
            }
        }
        // A fall into the sea: one burst as the body goes through the surface.
        float h = at.y + b.groundOffset;
        // Needs the last height above the line and this one at or below it, so a sinking body
        // bursts once. With the sea at 0, going from 0.5 to 0.1 splashes, and from 0.1 to -0.3
        // does not. The known flag keeps the initial zero height from counting as a real one.
        if (known_[i] && lastHeight_[i] > seaLevel + 0.2f && h <= seaLevel + 0.2f) {
            for (int k = 0; k < 140; ++k) {
                Particle s;
                float a = random() * float(engine::kTau), r = random();
                s.position = {at.x + std::cos(a) * r, seaLevel + 0.1f, at.z + std::sin(a) * r};
                // The same angle as the position, so the drops fly outward from the centre.
                s.velocity = {std::cos(a) * (1 + random() * 3), 4 + random() * 7,
                              std::sin(a) * (1 + random() * 3)};
                s.gravity = 9.8f;
                s.life = 1.2f + random() * 0.5f;
                s.size = 0.16f + random() * 0.12f;
                s.colour = {0.85f, 0.93f, 1.0f};
                s.alpha = 0.8f;
                spawn(s);
            }
        }
        lastHeight_[i] = h;
        known_[i] = true;
    }
}

void Effects::write(std::vector<Vertex>& out, size_t capacity, Vec3 right, Vec3 up) const {
    auto put = [&](Vec3 p, const Colour& c, float a) {
        auto b = [](float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255); };
        out.push_back({p.x, p.y, p.z, 0, 127, 0, 1, b(c.r), b(c.g), b(c.b), b(a)});
    };
    // A hexagon's corners round its centre, a little wider than the square it replaces so
    // that it looks as large: (cos, sin) of every 60 degrees from the side.
    constexpr float kWider = 1.05f, kCos60 = 0.5f, kSin60 = 0.8660254f;
    constexpr float kCorners[6][2] = {{1, 0},  {kCos60, kSin60},   {-kCos60, kSin60},
                                      {-1, 0}, {-kCos60, -kSin60}, {kCos60, -kSin60}};
    for (int i = 0; i < count_; ++i) {
        const Particle& p = pool_[size_t(i)];
        // Fades linearly to nothing at the end of life; update removes a particle before its age
        // can exceed its life.
        float fade = p.alpha * (1 - p.age / p.life);
        if (p.streak) {
            // Room for the whole quad is checked first, so no shape is ever cut off part way.
            if (out.size() + 6 > capacity) return;
            // The quad reaches 0.035 s of motion each way from the centre: a raindrop at 22 m/s is
            // drawn about 1.5 m long.
            Vec3 u = p.velocity * -0.035f, r = right * p.size;
            Vec3 a = p.position - r - u, b = p.position + r - u, c = p.position + r + u,
                 d = p.position - r + u;
            put(a, p.colour, fade), put(b, p.colour, fade), put(c, p.colour, fade);
            put(a, p.colour, fade), put(c, p.colour, fade), put(d, p.colour, fade);
            continue;
        }
        if (out.size() + 12 > capacity) return;
        Vec3 corner[6];
        for (int k = 0; k < 6; ++k)
            corner[k] =
                p.position + (right * kCorners[k][0] + up * kCorners[k][1]) * (p.size * kWider);
        // A fan from corner 0: four triangles, hence the 12 vertices checked above.
        for (int k = 1; k + 1 < 6; ++k)
            put(corner[0], p.colour, fade), put(corner[k], p.colour, fade),
                put(corner[k + 1], p.colour, fade);
    }
}

}  // namespace client
