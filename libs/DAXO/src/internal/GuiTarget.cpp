/*
 * Draws the GUI into an off-screen colour buffer and blends that buffer over the window's frame.
 * The constructor leaves the frame buffer empty, so Resize has to run before Begin or
 * CompositeOver, which both dereference it. In a frame, Begin comes first, then the GUI's own
 * drawing, then CompositeOver.
 */
#include "DAXO/src/internal/GuiTarget.h"

#include <algorithm>
#include <cstdint>

#include <glbinding/gl/gl.h>

#include "QOR/ArrayObject.h"
#include "QOR/FrameBuffer.h"
#include "QOR/ShaderPipeline.h"

using namespace gl;

namespace daxo::internal {

namespace {
const char* const COPY_PROGRAM = "NEVO_PROGRAM_COPY_FBO";
}

GuiTarget::GuiTarget() {
    qor::ShaderPipeline pipeline;
    pipeline.SetVert("fullscreen_quad.vert");
    pipeline.SetFrag("copy.frag");
    programs_.AddFromFile(COPY_PROGRAM, pipeline, {});
    quad_ = qor::ArrayObject::Create(4);
}

GuiTarget::~GuiTarget() = default;

void GuiTarget::Resize(glm::ivec2 size) {
    qor::FrameBuffer::Settings settings;
    // The lower bound is applied before the cast: a size of (0, 600) gives 1 x 600, and a negative
    // side cannot wrap to a huge unsigned one.
    settings.width = static_cast<std::uint32_t>(std::max(1, size.x));
    settings.height = static_cast<std::uint32_t>(std::max(1, size.y));
    settings.colorFormats.emplace_back(qor::ColorType::UNorm8, 4);
    settings.depthKind = qor::FrameBuffer::NoDepth;
    frameBuffer_ = qor::FrameBuffer::Create(settings);
    if (auto texture = frameBuffer_->GetTexture(0)) {
        texture->Bind();
        texture->SetFiltering(GL_NEAREST);
        texture->Unbind();
    }
}

const std::shared_ptr<qor::FrameBuffer>& GuiTarget::GetFrameBuffer() const {
    return frameBuffer_;
}

void GuiTarget::Begin() {
    frameBuffer_->Bind();
    // Alpha 0 matters for the blend in CompositeOver: pixels the GUI never touches leave the frame
    // as it was.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
}

void GuiTarget::CompositeOver(glm::uvec2 windowSize) {
    // A scissor rectangle still enabled from the GUI's drawing would clip the full-window quad.
    glDisable(GL_SCISSOR_TEST);
    frameBuffer_->Unbind();
    programs_.Use(COPY_PROGRAM);
    glEnable(GL_BLEND);
    // A GUI pixel with alpha 0.25 contributes a quarter of its colour and keeps three quarters of
    // the frame's.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    frameBuffer_->BindTextures();
    glViewport(0, 0, static_cast<GLsizei>(windowSize.x), static_cast<GLsizei>(windowSize.y));
    quad_->Bind();
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    quad_->Unbind();
    glDisable(GL_BLEND);
}

void GuiTarget::DiscardPendingErrors() {
    // Each glGetError call takes one error; the bound of 16 ends the loop even if errors keep
    // being reported.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace daxo::internal
