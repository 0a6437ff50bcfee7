#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "client/SceneView.h"

namespace client {

/// Particles: sparks at an active finish effect, rain round the camera while a rain object is
/// active, dust at a bike's rear wheel under hard throttle, a splash where a body falls into
/// the sea. A fixed pool: nothing is allocated while they run.
class Effects {
public:
    void update(float dt, const SceneView& view, Vec3 camera);
    /// The live particles facing the camera, appended to `out` while it holds fewer than
    /// `capacity` vertices: a puff as a hexagon (what a round one shows, for less fill than
    /// a square), a streak as a quad along its motion.
    void write(std::vector<Vertex>& out, size_t capacity, Vec3 right, Vec3 up) const;
    int live() const { return count_; }
    void clear() { count_ = 0; }

private:
    struct Particle {
        Vec3 position, velocity;
        float age = 0, life = 1, size = 0.1f, grow = 0, gravity = 0;
        Colour colour;
        float alpha = 1;
        bool streak = false;
    };
    void spawn(const Particle& p);
    float random();  // 0..1
    float spread() { return random() * 2 - 1; }

    static constexpr int kCapacity = 2000;
    std::array<Particle, kCapacity> pool_{};
    int count_ = 0;
    uint32_t seed_ = 12345;
    float rainDebt_ = 0, sparkDebt_ = 0;
    std::array<float, 16> dustDebt_{};
    std::array<float, 16> lastHeight_{};
    std::array<bool, 16> known_{};
};

}  // namespace client
