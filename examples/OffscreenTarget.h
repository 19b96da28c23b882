#pragma once
// The hidden window and the colour frame buffer that the render example hosts draw into, so their
// images are taken the way a screenshot is. Used by render_host and element_host.

#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "NEVO_DRAW/src/RenderSystem.h"
#include "QOR/FrameBuffer.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/Texture2D.h"
#include "QOR/Window.h"

namespace examples {

// A hidden window whose context is current, or null (with the reason on standard error) where no
// OpenGL window can be opened.
inline std::unique_ptr<qor::Window> OpenHiddenWindow(const glm::uvec2& size, const std::string& title) {
    qor::Window::InitParameters parameters;
    parameters.resolution = size;
    parameters.hidden = true;
    parameters.samples = 0;
    parameters.title = title;
    try {
        return std::make_unique<qor::Window>(parameters);
    } catch (const std::exception& error) {
        std::cerr << "No OpenGL window: " << error.what() << "\n";
        return nullptr;
    }
}

// An 8-bit RGBA colour target of the given size without depth.
inline auto CreateColorTarget(const glm::uvec2& size) {
    qor::FrameBuffer::Settings target;
    target.width = size.x;
    target.height = size.y;
    target.depthKind = qor::FrameBuffer::NoDepth;
    target.colorFormats = {qor::ColorFormat(qor::ColorType::UNorm8, 4)};
    return qor::FrameBuffer::Create(target);
}

// Renders every scene of the render system into the target and writes the target to a PNG file;
// false (with the reason on standard error) when OpenGL reports an error or the file is not written.
inline bool RenderToPng(nevo::draw::RenderSystem& renderSystem, qor::FrameBuffer& target, const std::string& file) {
    target.Bind();
    renderSystem.Render();
    target.Unbind();
    const std::string error = qor::GetError();
    if (!error.empty()) {
        std::cerr << "OpenGL error " << error << "\n";
        return false;
    }
    return target.GetTexture2D(0)->SaveToFile(file);
}

}  // namespace examples
