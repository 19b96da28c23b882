#pragma once
// The GL side of the GUI system: the frame buffer the GUI is rendered into and the copy of it over the
// frame. Kept apart from the toolkit's sources, which are built against another GL loader.

#include <memory>

#include <glm/vec2.hpp>

#include "QOR/ProgramList.h"

namespace qor {
class ArrayObject;
class FrameBuffer;
}

namespace daxo::internal {

class GuiTarget {
public:
    // Builds the copy program from "fullscreen_quad.vert" and "copy.frag" in the shader build
    // directory, and the vertex array that the vertex-less draw needs in a core profile.
    GuiTarget();
    ~GuiTarget();
    GuiTarget(const GuiTarget&) = delete;
    GuiTarget& operator=(const GuiTarget&) = delete;

    // Makes a new RGBA frame buffer of the size (each side at least 1) with nearest filtering.
    void Resize(glm::ivec2 size);
    const std::shared_ptr<qor::FrameBuffer>& GetFrameBuffer() const;

    // Binds the frame buffer and clears it to transparent black, depth test off.
    void Begin();
    // Unbinds the frame buffer and blends its colour over the window's frame in a viewport of the
    // window's size.
    void CompositeOver(glm::uvec2 windowSize);

    // Takes pending GL errors that are not ours (GLEW's start-up leaves one in a core profile).
    static void DiscardPendingErrors();

private:
    qor::ProgramList programs_;
    std::shared_ptr<qor::FrameBuffer> frameBuffer_;
    // Without buffers: the shader makes the quad's corners from the vertex index.
    std::shared_ptr<qor::ArrayObject> quad_;
};

}  // namespace daxo::internal
