/*
 * Hands each call straight to the one WorldRenderer it owns; the destructor stands here because
 * unique_ptr needs the complete type to delete it.
 */
#include "client/Renderer.h"

#include "client/WorldRenderer.h"

namespace client {

Renderer::Renderer() : world_(std::make_unique<WorldRenderer>()) {}
Renderer::~Renderer() = default;

bool Renderer::init(Programs& programs, std::string* error) {
    return world_->init(programs, error);
}

void Renderer::prepare(engine::World& world) {
    world_->prepare(world);
}

void Renderer::draw(engine::World& world, int width, int height) {
    world_->draw(world, width, height);
}

}  // namespace client
