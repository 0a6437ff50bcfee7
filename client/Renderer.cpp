#include "client/Renderer.h"

#include "client/WorldRenderer.h"

namespace client {

Renderer::Renderer() : world_(std::make_unique<WorldRenderer>()) {}
Renderer::~Renderer() = default;

bool Renderer::init(std::string* error) {
    return world_->init(error);
}

void Renderer::prepare(engine::World& world) {
    world_->prepare(world);
}

void Renderer::draw(engine::World& world, int width, int height) {
    world_->draw(world, width, height);
}

}  // namespace client
