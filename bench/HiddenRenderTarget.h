#pragma once
// A hidden window with a render system and an output frame buffer of the same size, for the benchmarks
// that draw through the render system (under a display, or Xvfb on machines without one).

#include <exception>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "NEVO_DRAW/src/RenderSystem.h"
#include "QOR/FrameBuffer.h"
#include "QOR/Window.h"

struct HiddenRenderTarget {
    // Throws when no window can be made.
    explicit HiddenRenderTarget(glm::uvec2 size = glm::uvec2(1280, 720))
    {
        qor::Window::InitParameters parameters;
        parameters.resolution = size;
        parameters.hidden = true;
        parameters.samples = 0;
        parameters.swapInterval = 0;
        window = std::make_unique<qor::Window>(parameters);
        renderSystem = std::make_unique<nevo::draw::RenderSystem>(size, nevo::draw::RenderSystem::Mode::Visualization);
        renderSystem->SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "shaders/");
        qor::FrameBuffer::Settings target;
        target.width = size.x;
        target.height = size.y;
        target.depthKind = qor::FrameBuffer::NoDepth;
        target.colorFormats = {qor::ColorFormat(qor::ColorType::UNorm8, 4)};
        output = qor::FrameBuffer::Create(target);
    }
    ~HiddenRenderTarget()
    {
        output.reset();
        renderSystem.reset();
    }

    std::unique_ptr<qor::Window> window;
    std::unique_ptr<nevo::draw::RenderSystem> renderSystem;
    std::shared_ptr<qor::FrameBuffer> output;
};

// One T for the whole program, made on first use; null when it cannot be made (no display).
template <typename T>
T* SharedOrNull()
{
    static std::unique_ptr<T> made = [] {
        try {
            return std::make_unique<T>();
        } catch (const std::exception&) {
            return std::unique_ptr<T>();
        }
    }();
    return made.get();
}
