/*
 * Plots a list of points as a curve with optional dots, over a grid whose lines and labels come
 * from the same values. The constructors bring the input into x order and Initialize derives from
 * it the extremes, the grid and three vertex arrays, once for the renderer's lifetime. Render2D
 * then draws the arrays inside the style's rectangle with one program, told by a part uniform what
 * it is drawing. FillTextRenderer supplies the matching texts separately.
 */
#include "NEVO_DRAW/src/GraphRenderer.h"

#include <algorithm>
#include <cfloat>

#include <glbinding/gl/gl.h>

#include "NEVO_DRAW/src/GraphStyle.h"
#include "NEVO_DRAW/src/TextRenderer.h"
#include "NEVO_DRAW/src/internal/GraphGrid.h"
#include "NEVO_DRAW/src/internal/GraphLabels.h"
#include "NEVO_DRAW/src/internal/ProgramFiles.h"
#include "QOR/ArrayObject.h"
#include "QOR/LineWidth.h"
#include "QOR/Uniforms.h"

using namespace gl;

namespace nevo::draw {

namespace {

constexpr int UNIFORM_DATA_RANGE = 12;
constexpr int UNIFORM_AREA = 13;
constexpr int UNIFORM_COLOR = 14;
constexpr int UNIFORM_PART = 15;
constexpr unsigned int PART_CURVE = 0;
constexpr unsigned int PART_VERTICAL_LINES = 1;
constexpr unsigned int PART_HORIZONTAL_LINES = 2;
constexpr unsigned int MAX_INTERVALS = 10;

// The array is unbound before it is returned, so that later binding calls do not alter it by
// accident.
std::shared_ptr<qor::ArrayObject> MakeArray(const std::vector<glm::vec2>& points)
{
    auto array = qor::ArrayObject::Create(static_cast<std::uint32_t>(points.size()));
    array->Bind();
    array->AddBufferBinding2f(0, points.data());
    array->Unbind();
    return array;
}

// Takes a copy, so the caller's list stays in its order. The curve is one line strip and would run
// back and forth if x were not ascending; points with equal x may end up in either order.
std::vector<glm::vec2> SortedByX(std::vector<glm::vec2> points)
{
    std::sort(points.begin(), points.end(), [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
    return points;
}

// The index serves as x, so {5, 7} becomes (0, 5) and (1, 7), already in ascending order without a
// sort.
std::vector<glm::vec2> IndexedValues(const std::vector<float>& values)
{
    std::vector<glm::vec2> points;
    points.reserve(values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        points.emplace_back(static_cast<float>(k), values[k]);
    }
    return points;
}

glm::vec3 ToVec3(const zolt::Color3f& color)
{
    return glm::vec3(color.r, color.g, color.b);
}

}  // namespace

GraphRenderer::GraphRenderer(std::vector<glm::vec2> points)
{
    Initialize(SortedByX(std::move(points)));
}

GraphRenderer::GraphRenderer(const std::vector<float>& values)
{
    Initialize(IndexedValues(values));
}

GraphRenderer::~GraphRenderer() = default;

void GraphRenderer::Initialize(const std::vector<glm::vec2>& points)
{
    // The limits start inverted, so the first point replaces both. The lower seed is -FLT_MAX
    // because FLT_MIN is the smallest positive normal value, not the most negative one.
    minimum = glm::vec2(FLT_MAX);
    maximum = glm::vec2(-FLT_MAX);
    for (const glm::vec2& point : points) {
        minimum = glm::min(minimum, point);
        maximum = glm::max(maximum, point);
    }
    curveArray = MakeArray(points);
    // Fewer than two points have no interval: such a graph gets no grid and no labels.
    if (points.size() >= 2) {
        // One interval fewer than points, at most ten: 5 points give 4 intervals and 100 points
        // give 10. The cap also keeps the value within eight bits.
        const auto intervals = static_cast<std::uint8_t>(std::min<std::size_t>(MAX_INTERVALS, points.size() - 1));
        CalculateGridPoints(intervals, intervals);
    }
    // Made even when the grid is empty, so Render2D can bind and draw the arrays without testing
    // the pointers.
    verticalLinesArray = MakeArray(verticalLinePoints);
    horizontalLinesArray = MakeArray(horizontalLinePoints);
}

void GraphRenderer::CalculateGridPoints(std::uint8_t xIntervals, std::uint8_t yIntervals)
{
    // Needs the extremes that Initialize has just found, and at least two points so that the
    // interval count is not zero.
    const float xStep = internal::GraphGridStep(maximum.x - minimum.x, xIntervals);
    const float yStep = internal::GraphGridStep(maximum.y - minimum.y, yIntervals);
    xGridValues = internal::GraphGridValues(minimum.x, maximum.x, xStep);
    yGridValues = internal::GraphGridValues(minimum.y, maximum.y, yStep);
    // Each grid value adds two consecutive vertices, the pair that one line takes in the Lines
    // draw mode.
    for (float x : xGridValues) {
        verticalLinePoints.emplace_back(x, 0.0f);
        verticalLinePoints.emplace_back(x, maximum.y);
    }
    for (float y : yGridValues) {
        horizontalLinePoints.emplace_back(0.0f, y);
        horizontalLinePoints.emplace_back(maximum.x, y);
    }
}

glm::vec4 GraphRenderer::DataRange() const
{
    // The order is both x limits, then both y limits, not the minimum corner followed by the
    // maximum corner.
    return glm::vec4(minimum.x, maximum.x, minimum.y, maximum.y);
}

bool GraphRenderer::IsCompatibileWithStyle(const Style* style)
{
    return dynamic_cast<const GraphStyle*>(style) != nullptr;
}

void GraphRenderer::LoadRequiredShaderPrograms(qor::ProgramList* programs)
{
    internal::AddProgramFromFiles(programs, VIS_GRAPH, "renderers/graph.vert", "", "renderers/graph.frag");
}

void GraphRenderer::Render2D(const std::string& programName)
{
    if (programName != VIS_GRAPH) {
        return;
    }
    const auto* graphStyle = static_cast<const GraphStyle*>(style);
    const geom::TRect<int>& area = graphStyle->rect;
    // The rectangle is passed as its minimum corner and its size, not as two corners.
    const glm::ivec4 areaUniform(area.min.x, area.min.y, area.width(), area.height());

    curveArray->Bind();
    qor::SetUniform(UNIFORM_DATA_RANGE, DataRange());
    qor::SetUniform(UNIFORM_AREA, areaUniform);
    qor::SetUniform(UNIFORM_COLOR, ToVec3(graphStyle->curveColor));
    qor::SetUniform(UNIFORM_PART, PART_CURVE);
    // A negative size from a state file draws no dots rather than an invalid point size.
    if (graphStyle->pointSize > 0) {
        glPointSize(static_cast<float>(graphStyle->pointSize));
        curveArray->DrawVertices(qor::DrawMode::Points);
    }
    // A width below 1 from the style is raised to 1, since OpenGL rejects widths of zero or less.
    // With a single point the strip has no segment, so only the dot can appear.
    qor::SetLineWidth(static_cast<float>(std::max(1, graphStyle->lineWidth)));
    curveArray->DrawVertices(qor::DrawMode::LineStrip);
    curveArray->Unbind();

    // Pointers to the members avoid copying the shared pointers on every draw. The area uniform
    // set for the curve still applies, as the program stays the same.
    const std::pair<unsigned int, const std::shared_ptr<qor::ArrayObject>*> grids[] = {
        {PART_HORIZONTAL_LINES, &horizontalLinesArray}, {PART_VERTICAL_LINES, &verticalLinesArray}};
    for (const auto& [part, array] : grids) {
        qor::SetUniform(UNIFORM_DATA_RANGE, DataRange());
        qor::SetUniform(UNIFORM_COLOR, ToVec3(graphStyle->gridColor));
        qor::SetUniform(UNIFORM_PART, part);
        (*array)->Bind();
        // Takes back the curve's width, which would otherwise carry over to the grid lines.
        qor::SetLineWidth(1.0f);
        (*array)->DrawVertices(qor::DrawMode::Lines);
        (*array)->Unbind();
    }
}

void GraphRenderer::FillTextRenderer(TextRenderer* textRenderer)
{
    const auto* graphStyle = static_cast<const GraphStyle*>(style);
    textRenderer->SetColor(zolt::Color4b(graphStyle->gridColor));
    // The labels are made from the grid values that placed the lines, so the two agree. The
    // alignment differs from text to text and is set before each Print, while one colour serves
    // them all.
    for (const internal::GraphText& text :
         internal::GraphTexts(xGridValues, yGridValues, minimum, maximum, graphStyle->rect, graphStyle->title)) {
        textRenderer->SetAlignment(text.alignment);
        textRenderer->Print(text.position, text.text);
    }
}

}  // namespace nevo::draw
