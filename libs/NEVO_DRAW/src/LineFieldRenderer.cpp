/*
 * Uploads line segments as pairs of vertices into one vertex array and draws them in the 3D or the
 * 2D pass, depending on the segment type last uploaded. Colour buffers by length and by line end
 * are built along with the lines, and callers may add their own afterwards. At each draw the
 * style's mode picks one of these buffers or a single colour. Buffer indices belong to the current
 * vertex array, so colours must be added after the lines and again whenever the lines are
 * replaced.
 */
#include "NEVO_DRAW/src/LineFieldRenderer.h"

#include <algorithm>
#include <string>

#include <glbinding/gl/gl.h>

#include "NEVO_DRAW/src/LineFieldStyle.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/LineFieldColors.h"
#include "NEVO_DRAW/src/internal/LineWidthRange.h"
#include "QOR/ArrayObject.h"
#include "QOR/LineWidth.h"
#include "QOR/Uniforms.h"
#include "Utils/Log.h"

using namespace gl;

namespace nevo::draw {

namespace {

constexpr int UNIFORM_USE_SINGLE_COLOR = 12;
constexpr int UNIFORM_SINGLE_COLOR = 13;
constexpr unsigned int ATTRIBUTE_COLOR = 1;
constexpr std::uint32_t COLOR_BYTES = sizeof(zolt::Color3f);

// These overloads let one upload template serve both segment types; their return type decides
// whether a vertex has two or three coordinates.
glm::vec3 Start(const geom::LineSegment3& line) { return line.a; }
glm::vec3 End(const geom::LineSegment3& line) { return line.b; }
glm::vec2 Start(const geom::LineSegment2& line) { return line.a; }
glm::vec2 End(const geom::LineSegment2& line) { return line.b; }

}  // namespace

LineFieldRenderer::LineFieldRenderer() = default;

// The 2D flag is set here because an empty list makes Upload return before it would set it.
LineFieldRenderer::LineFieldRenderer(const std::vector<geom::LineSegment2>& lines)
    : is2D_(true), lineCount_(lines.size())
{
    SetLines(lines);
}

LineFieldRenderer::LineFieldRenderer(const std::vector<geom::LineSegment3>& lines) : lineCount_(lines.size())
{
    SetLines(lines);
}

LineFieldRenderer::~LineFieldRenderer() = default;

void LineFieldRenderer::SetLines(const std::vector<geom::LineSegment3>& lines)
{
    Upload(lines);
}

void LineFieldRenderer::SetLines(const std::vector<geom::LineSegment2>& lines)
{
    Upload(lines);
}

template <typename Segment>
void LineFieldRenderer::Upload(const std::vector<Segment>& lines)
{
    if (lines.empty()) {
        return;
    }
    is2D_ = std::is_same_v<Segment, geom::LineSegment2>;
    lineCount_ = lines.size();

    using Point = decltype(Start(lines.front()));
    std::vector<Point> positions;
    std::vector<float> lengths;
    // Line k takes vertices 2k and 2k + 1, start before end. Colours passed to AddColors must
    // follow the same order.
    positions.reserve(2 * lines.size());
    lengths.reserve(lines.size());
    for (const Segment& line : lines) {
        positions.push_back(Start(line));
        positions.push_back(End(line));
        // One length per line, in the segment's own units: (0, 0) to (3, 4) gives 5.
        lengths.push_back(glm::distance(Start(line), End(line)));
    }
    const std::vector<zolt::Color3f> lengthColors = internal::LengthColors(lengths);
    const std::vector<zolt::Color3f> startEndColors = internal::StartEndColors(lines.size());

    vertexArray_ = qor::ArrayObject::Create(static_cast<std::uint32_t>(positions.size()));
    // The recorded indices refer to the array just replaced; kept, they could select an unrelated
    // buffer of the new one.
    userColorBuffers_.clear();
    vertexArray_->Bind();
    if (is2D_) {
        vertexArray_->AddBufferBinding2f(0, positions.data());
    } else {
        vertexArray_->AddBufferBinding3f(0, positions.data());
    }
    // The colour buffers are only stored here and their indices kept. Which one feeds the colour
    // attribute is decided at each draw.
    lengthColorBuffer_ = vertexArray_->AddBuffer(lengthColors.data(), COLOR_BYTES, GL_DYNAMIC_DRAW);
    startEndColorBuffer_ = vertexArray_->AddBuffer(startEndColors.data(), COLOR_BYTES, GL_DYNAMIC_DRAW);
    vertexArray_->Unbind();
}

std::size_t LineFieldRenderer::GetLineCount() const
{
    return lineCount_;
}

std::size_t LineFieldRenderer::AddColors(std::vector<zolt::Color3f> colors)
{
    // One colour per line end, so 3 lines need 6 colours. With no lines an empty list passes the
    // count test, which is why the array is tested as well.
    const std::size_t expected = 2 * lineCount_;
    if (colors.size() != expected) {
        ulog::Fail("User colors were not added successfully. Expected color array size = " + std::to_string(expected) +
                       ". Real size = " + std::to_string(colors.size()) + ".",
                   "nevo::draw::LineFieldRenderer::AddColors");
        return NO_BUFFER;
    }
    // No lines were ever set: there is no vertex array to hold the buffer.
    if (!vertexArray_) {
        return NO_BUFFER;
    }
    vertexArray_->Bind();
    const std::size_t index = vertexArray_->AddBuffer(colors.data(), COLOR_BYTES, GL_DYNAMIC_DRAW);
    vertexArray_->Unbind();
    // A failed add is not recorded, so the no-buffer value never counts as a user buffer.
    if (index != NO_BUFFER) {
        userColorBuffers_.push_back(index);
    }
    return index;
}

bool LineFieldRenderer::IsCompatibileWithStyle(const Style* style)
{
    return dynamic_cast<const LineFieldStyle*>(style) != nullptr;
}

// Both passes call their hook, and the opposite tests on the flag make the lines appear in just
// one of them.
void LineFieldRenderer::OnRenderSimple()
{
    if (!is2D_) {
        RenderLines();
    }
}

void LineFieldRenderer::OnRenderSimple2D()
{
    if (is2D_) {
        RenderLines();
    }
}

// Accepts only what AddColors recorded since the last upload, so the index of another buffer in
// the same array, such as the length colours, is refused.
bool LineFieldRenderer::IsUserColorBuffer(std::uint64_t index) const
{
    return std::find(userColorBuffers_.begin(), userColorBuffers_.end(), index) != userColorBuffers_.end();
}

void LineFieldRenderer::RenderLines()
{
    if (!vertexArray_) {
        return;
    }
    const auto* lineStyle = static_cast<const LineFieldStyle*>(style);
    vertexArray_->Bind();
    // A uniform keeps its value between draws, so this one is reset in case an earlier draw with
    // the same program left it non-zero.
    qor::SetUniform(internal::INSTANCING_LOCATION, 0u);

    // The colour buffer the mode asks for. A user buffer index comes from a state file or an earlier
    // set of lines; one that names no colour buffer of these lines draws in the style's colour.
    std::size_t colorBuffer = NO_BUFFER;
    // Mode 0, an unknown mode and a stale user index all leave no buffer chosen and end in the
    // single colour.
    switch (lineStyle->colorMode) {
    case 1:
        colorBuffer = lengthColorBuffer_;
        break;
    case 2:
        colorBuffer = IsUserColorBuffer(lineStyle->userColorBuffer) ? lineStyle->userColorBuffer : NO_BUFFER;
        break;
    case 3:
        colorBuffer = startEndColorBuffer_;
        break;
    default:
        break;
    }
    if (colorBuffer != NO_BUFFER) {
        qor::SetUniform(UNIFORM_USE_SINGLE_COLOR, 0);
        // Attached anew at each draw, since styles of different views may choose different buffers
        // of the same array.
        vertexArray_->SetBinding(qor::Attrib{GL_FLOAT, 3}, ATTRIBUTE_COLOR, colorBuffer);
    } else {
        qor::SetUniform(UNIFORM_USE_SINGLE_COLOR, 1);
        const zolt::Color3f& color = lineStyle->color;
        qor::SetUniform(UNIFORM_SINGLE_COLOR, glm::vec3(color.r, color.g, color.b));
    }
    // The width is limited for this draw only and the style keeps its value: 8 is drawn as 5.
    qor::SetLineWidth(internal::ClampedLineWidth(lineStyle->lineWidth));
    vertexArray_->DrawVertices(qor::DrawMode::Lines);
    vertexArray_->Unbind();
}

}  // namespace nevo::draw
