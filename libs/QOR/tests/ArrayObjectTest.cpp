/*
 * Checks ArrayObject against a live context in three ways: pixels of an indexed draw, the
 * numbering of buffers and attribute bindings, and requests that must be refused. Refusals are
 * recognised by the caller named in the captured log. Each test ends with glGetError, whose flag
 * stays set until read, so that one check covers the OpenGL calls before it.
 */
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "GlTestSupport.h"
#include "QOR/ArrayObject.h"
#include "QOR/FrameBuffer.h"
#include "QOR/ProgramList.h"

using namespace gl;

namespace qor::testing {
namespace {

class ArrayObjectTest : public GlTest {};

TEST_F(ArrayObjectTest, IndexedQuadCoversTheWholeTarget) {
    ProgramList programs;
    ASSERT_TRUE(AddTriangleProgram(programs, "RED", "vec4(1.0, 0.0, 0.0, 1.0)")) << LogText();

    const std::vector<glm::vec2> corners = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Two triangles share the diagonal from corner 0 to corner 2, so four vertices are enough for
    // the six indices.
    const std::vector<std::uint32_t> indices = {0, 1, 2, 2, 3, 0};
    auto quad = ArrayObject::Create(4);
    quad->Bind();
    EXPECT_EQ(quad->AddBufferBinding2f(0, corners.data()), 0u);
    quad->AddElementBuffer(indices.data(), static_cast<std::uint32_t>(indices.size()));
    quad->SetDrawMode(DrawMode::Triangles);
    quad->Unbind();

    FrameBuffer::Settings settings;
    settings.width = 64;
    settings.height = 64;
    settings.colorFormats = {ColorFormat(0, 4)};
    auto target = FrameBuffer::Create(settings);
    target->Bind();
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    programs.Use("RED");
    quad->Draw();
    // One pixel in from each corner, and the centre. (62, 1) lies in the first triangle only and
    // (1, 62) in the second only, so a lost triangle shows; the other three lie on the shared
    // diagonal, where a gap would show.
    for (const auto& [x, y] : {std::pair{1, 1}, {62, 1}, {62, 62}, {1, 62}, {32, 32}}) {
        EXPECT_EQ(ReadPixel(x, y), (Rgba{255, 0, 0, 255})) << x << "," << y;
    }
    target->Unbind();
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(ArrayObjectTest, BuffersAreCountedAndTheAbsentIndexIsNeverValid) {
    const std::vector<glm::vec3> positions(5, glm::vec3(1.0f));
    const std::vector<float> radii(5, 0.5f);
    ArrayObject array(5);
    array.Bind();
    EXPECT_EQ(array.AddBufferBinding3f(0, positions.data()), 0u);
    EXPECT_EQ(array.AddBufferBinding1f(1, radii.data()), 1u);
    // The 12 is bytes per vertex, three floats. The buffer gets the next index, but no attribute
    // reads it until SetBinding below.
    EXPECT_EQ(array.AddBuffer(positions.data(), 12, GL_DYNAMIC_DRAW), 2u);
    array.Unbind();

    EXPECT_EQ(array.GetVertexCount(), 5u);
    EXPECT_TRUE(array.IsBufferValid(2));
    EXPECT_FALSE(array.IsBufferValid(3));
    EXPECT_FALSE(array.IsBufferValid(ArrayObject::INVALID_BUFFER));
    // The largest 64-bit value would wrap to 0 if a range check added one to it.
    EXPECT_FALSE(array.IsBufferValid(0xFFFFFFFFFFFFFFFFull));
    EXPECT_TRUE(array.ExistsBinding(0));
    EXPECT_TRUE(array.ExistsBinding(1));
    EXPECT_FALSE(array.ExistsBinding(3));

    array.SetBinding(Attrib{GL_FLOAT, 3}, 3, 2);
    EXPECT_TRUE(array.ExistsBinding(3));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(ArrayObjectTest, RequestsThatWouldReadOutsideTheBuffersAreRefused) {
    const std::vector<glm::vec3> positions(4, glm::vec3(0.0f));
    ArrayObject array(4);
    const std::uint32_t colors = array.AddBuffer(positions.data(), 12, GL_DYNAMIC_DRAW);
    struct Case {
        const char* what;
        std::function<void()> request;
        const char* caller;
    };
    // Four vertices allow the indices 0 to 3, so 4 is the first one outside.
    const std::vector<std::uint32_t> outside = {0, 1, 4};
    // Each vertex has 12 bytes in the buffer. Four floats need 16, and three floats from offset 4
    // end at byte 16, so both reach past the vertex's share.
    const Case cases[] = {
        {"absent buffer", [&] { array.SetBinding(Attrib{GL_FLOAT, 3}, 1, ArrayObject::INVALID_BUFFER); },
         "qor::ArrayObject::SetBinding"},
        {"four floats from a buffer of three", [&] { array.SetBinding(Attrib{GL_FLOAT, 4}, 1, colors); },
         "qor::ArrayObject::SetBinding"},
        {"offset past the end", [&] { array.SetBinding(Attrib{GL_FLOAT, 3, 0, 4}, 1, colors); },
         "qor::ArrayObject::SetBinding"},
        {"unknown component type", [&] { array.SetBinding(Attrib{0x1234, 3}, 1, colors); },
         "qor::ArrayObject::SetBinding"},
        {"index naming no vertex", [&] { array.AddElementBuffer(outside.data(), 3); },
         "qor::ArrayObject::AddElementBuffer"},
        {"attribute beyond the driver's", [&] { array.AddBufferBinding3f(100000, positions.data()); },
         "qor::ArrayObject::AddBufferBinding3f"},
        {"bad usage", [&] { array.AddBuffer(positions.data(), 12, 0x1234); }, "qor::ArrayObject::AddBuffer"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that an earlier refusal cannot pass for this one.
        log_->messages.clear();
        c.request();
        EXPECT_FALSE(log_->messages.empty()) << c.what;
        EXPECT_EQ(log_->messages.empty() ? "" : log_->messages.front().caller, c.caller) << c.what;
    }
    // Four of the refused requests named attribute 1, and none may leave a binding behind. This
    // has to come before the valid binding below.
    EXPECT_FALSE(array.ExistsBinding(1));

    // A buffer an attribute reads three floats per vertex from cannot shrink below that.
    array.SetBinding(Attrib{GL_FLOAT, 3}, 1, colors);
    log_->messages.clear();
    // One float for each of the four vertices, 4 bytes where the attribute reads 12.
    const std::vector<float> fewer(4, 0.0f);
    array.SetBuffer(colors, fewer.data(), 4);
    EXPECT_TRUE(Logged("qor::ArrayObject::SetBuffer", {"too few"})) << LogText();
    array.SetBuffer(colors, positions.data(), 12);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace qor::testing
