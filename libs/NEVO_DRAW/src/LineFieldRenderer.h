#pragma once
// Draws independent line segments, in 3D world space or in 2D viewport pixels, with the simple colour
// program; colours from its LineFieldStyle. The framework draws its debugging lines with it.

#include <cstddef>
#include <memory>
#include <vector>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "ZOLT/src/Color.h"
#include "nevo_draw_export.h"

namespace qor {
class ArrayObject;
}

namespace nevo::draw {

class NEVO_DRAW_EXPORT LineFieldRenderer : public Renderer {
public:
    static constexpr std::size_t NO_BUFFER = 4294967295u;

    // 3D, no lines: draws nothing until SetLines.
    LineFieldRenderer();
    // 2D segments in viewport pixels (top-left origin, y downwards), drawn in the 2D pass.
    explicit LineFieldRenderer(const std::vector<geom::LineSegment2>& lines);
    explicit LineFieldRenderer(const std::vector<geom::LineSegment3>& lines);
    ~LineFieldRenderer() override;

    // Replaces the lines and every colour buffer (user buffers included). An empty list changes nothing.
    void SetLines(const std::vector<geom::LineSegment3>& lines);
    void SetLines(const std::vector<geom::LineSegment2>& lines);
    std::size_t GetLineCount() const;

    // Adds a per-vertex colour buffer (two colours per line) and returns the index a style selects it by
    // with colour mode 2; a wrong count is logged and gives 2^32 - 1.
    std::size_t AddColors(std::vector<zolt::Color3f> colors);

    bool IsCompatibileWithStyle(const Style* style) override;

protected:
    void OnRenderSimple() override;
    void OnRenderSimple2D() override;

private:
    template <typename Segment>
    void Upload(const std::vector<Segment>& lines);
    void RenderLines();
    // Whether the index names a colour buffer added by AddColors to the current vertex array.
    bool IsUserColorBuffer(std::uint64_t index) const;

    bool is2D_ = false;
    std::size_t lineCount_ = 0;
    std::shared_ptr<qor::ArrayObject> vertexArray_;
    std::size_t lengthColorBuffer_ = NO_BUFFER;
    std::size_t startEndColorBuffer_ = NO_BUFFER;
    std::vector<std::size_t> userColorBuffers_;
};

}  // namespace nevo::draw
