/*
 * Draws a row of three points through PointCloudRenderer and reads pixels back to check colour
 * sources, culling, point sizes, normal lines and clouds without data. ThreePoints supplies the
 * cloud, which a case may alter before a Drawn renderer takes it; Frame then draws it with a
 * PointCloudStyle. To draw the same renderer again, a case calls Clear and then DrawAll, so that
 * pixels of the previous draw cannot satisfy the next check. Positions are turned into pixels by
 * PixelOf, and untouched pixels are expected to equal BACKGROUND.
 */
#include <limits>
#include <stdexcept>

#include "ElementDrawSupport.h"
#include "NEVO_DRAW/src/PointCloudRenderer.h"
#include "NEVO_DRAW/src/PointCloudStyle.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

// Three points across the middle row, red, green and blue, facing the camera when normals are added.
zolt::PointCloud ThreePoints(bool colors, bool normals)
{
    zolt::PointCloud cloud;
    cloud.Resize(3);
    // Off the pixel edges, so each point and line has one obvious pixel column.
    cloud.GetPositions()[0] = glm::vec3(-0.49f, 0.01f, 0.0f);
    cloud.GetPositions()[1] = glm::vec3(0.01f, 0.01f, 0.0f);
    cloud.GetPositions()[2] = glm::vec3(0.51f, 0.01f, 0.0f);
    if (colors) {
        cloud.AddColors();
        cloud.GetColors()[0] = zolt::Color3f(1.0f, 0.0f, 0.0f);
        cloud.GetColors()[1] = zolt::Color3f(0.0f, 1.0f, 0.0f);
        cloud.GetColors()[2] = zolt::Color3f(0.0f, 0.0f, 1.0f);
    }
    if (normals) {
        cloud.AddNormals();
        // All normals point along +z, towards the camera, so the points count as front facing
        // until a case changes them.
        std::fill(cloud.GetNormals(), cloud.GetNormals() + 3, glm::vec3(0.0f, 0.0f, 1.0f));
    }
    return cloud;
}

using PointCloudRendererTest = ElementDrawTest;

// One cloud is drawn three times with different colour sources, which shows that the source is
// read from the style at each draw and not fixed when the renderer is made.
TEST_F(PointCloudRendererTest, PointsShowTheirColourSource)
{
    Drawn<PointCloudRenderer> renderer(ThreePoints(true, true));
    PointCloudStyle style;
    style.points.pointSize = 5.0f;
    style.points.colorSource = 3;
    Frame(renderer, style);
    SaveColors("element_points_vertex_colors.png");
    // The samples lie 0.01 away from the points themselves; a size of 5 pixels makes each point
    // cover its sample.
    EXPECT_EQ(ColorAt(PixelOf(-0.5f, 0.0f).x, PixelOf(-0.5f, 0.0f).y), (Code{255, 0, 0, 1}));
    EXPECT_EQ(ColorAt(PixelOf(0.0f, 0.0f).x, PixelOf(0.0f, 0.0f).y), (Code{0, 255, 0, 1}));
    EXPECT_EQ(ColorAt(PixelOf(0.5f, 0.0f).x, PixelOf(0.5f, 0.0f).y), (Code{0, 0, 255, 1}));
    EXPECT_EQ(ColorAt(PixelOf(0.0f, 0.5f).x, PixelOf(0.0f, 0.5f).y), BACKGROUND);
    // Lit points carry their normal into the buffer.
    EXPECT_EQ(glm::vec3(NormalAt(PixelOf(0.5f, 0.0f).x, PixelOf(0.5f, 0.0f).y)), glm::vec3(0.0f, 0.0f, 1.0f));

    style.points.colorSource = 0;
    style.points.material = shader::Material(zolt::Color3f(1.0f, 1.0f, 0.0f));
    style.points.material.useLighting = false;
    Clear();
    DrawAll(renderer, style);
    // The third point was blue in the first draw, so yellow here can come only from the material.
    // The fourth value drops from 1 to 0 because lighting is now off.
    EXPECT_EQ(ColorAt(PixelOf(0.5f, 0.0f).x, PixelOf(0.5f, 0.0f).y), (Code{255, 255, 0, 0}));

    // Normals as colours: +z gives (0.5, 0.5, 1).
    style.points.colorSource = 4;
    Clear();
    DrawAll(renderer, style);
    // A normal component n becomes (n + 1) / 2: 0 gives 0.5, and 0.5 * 255 = 127.5 is stored as
    // 128, while 1 gives 255. Lighting is still off from the step before, hence the 0.
    EXPECT_EQ(ColorAt(PixelOf(0.5f, 0.0f).x, PixelOf(0.5f, 0.0f).y), (Code{128, 128, 255, 0}));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(PointCloudRendererTest, BackFacingPointsAreCulled)
{
    zolt::PointCloud cloud = ThreePoints(false, true);
    // Only the third point is turned away, so the first one shows that culling goes by each
    // point's own normal and does not drop the whole cloud.
    cloud.GetNormals()[2] = glm::vec3(0.0f, 0.0f, -1.0f);
    Drawn<PointCloudRenderer> renderer(cloud);
    PointCloudStyle style;
    style.points.pointSize = 5.0f;
    style.points.cullBackFacing = true;
    Frame(renderer, style);
    EXPECT_NE(ColorAt(PixelOf(-0.5f, 0.0f).x, PixelOf(-0.5f, 0.0f).y), BACKGROUND);
    EXPECT_EQ(ColorAt(PixelOf(0.5f, 0.0f).x, PixelOf(0.5f, 0.0f).y), BACKGROUND);
}

// Sizes OpenGL refuses (zero, negative, not a number) draw one-pixel points instead of raising an
// error and keeping whatever size the last draw left.
TEST_F(PointCloudRendererTest, SizesOpenGlRefusesDrawOnePixelPoints)
{
    Drawn<PointCloudRenderer> renderer(ThreePoints(false, false));
    // Not a number needs its own case, since it compares false with everything and would slip past
    // a plain test for sizes of zero or less.
    for (const float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(size);
        // Leaves a large size behind on purpose. If the renderer kept it, the 7-pixel point would
        // reach 3 pixels from its centre and cover the samples 2 pixels away.
        glPointSize(7.0f);
        PointCloudStyle style;
        style.points.pointSize = size;
        Frame(renderer, style);
        const glm::ivec2 centre = PixelOf(0.51f, 0.01f);
        EXPECT_NE(ColorAt(centre.x, centre.y), BACKGROUND);
        EXPECT_EQ(ColorAt(centre.x + 2, centre.y), BACKGROUND);
        EXPECT_EQ(ColorAt(centre.x, centre.y + 2), BACKGROUND);
        GLfloat drawnSize = 0.0f;
        glGetFloatv(GL_POINT_SIZE, &drawnSize);
        EXPECT_EQ(drawnSize, 1.0f);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
    }
}

// SetColors adds a colour buffer to a cloud without colours and then overwrites it; a wrong count
// throws and changes nothing.
TEST_F(PointCloudRendererTest, SetColorsAddsThenReplacesTheColours)
{
    Drawn<PointCloudRenderer> renderer(ThreePoints(false, false));
    PointCloudStyle style;
    style.points.pointSize = 5.0f;
    style.points.colorSource = 3;
    renderer.SetColors(std::vector<zolt::Color3f>(3, zolt::Color3f(1.0f, 0.0f, 1.0f)));
    Frame(renderer, style);
    const glm::ivec2 p = PixelOf(0.5f, 0.0f);
    // The fourth value is 0 although the style leaves lighting at its default, because this cloud
    // has no normals to light it by.
    EXPECT_EQ(ColorAt(p.x, p.y), (Code{255, 0, 255, 0}));

    renderer.SetColors(std::vector<zolt::Color3f>(3, zolt::Color3f(0.0f, 1.0f, 1.0f)));
    // Two colours do not fit three points. The throw comes before the redraw, so finding cyan
    // there and not white shows that the refused list left the buffer alone.
    EXPECT_THROW(renderer.SetColors(std::vector<zolt::Color3f>(2, zolt::Color3f(1.0f, 1.0f, 1.0f))),
                 std::runtime_error);
    Clear();
    DrawAll(renderer, style);
    EXPECT_EQ(ColorAt(p.x, p.y), (Code{0, 255, 255, 0}));
    EXPECT_EQ(renderer.GetPointCount(), 3u);
}

TEST_F(PointCloudRendererTest, NormalLinesInTheirColourAndLength)
{
    zolt::PointCloud cloud = ThreePoints(false, true);
    // Normals along +y make the lines run up the screen; along +z they would be seen end on and
    // cover no length.
    std::fill(cloud.GetNormals(), cloud.GetNormals() + 3, glm::vec3(0.0f, 1.0f, 0.0f));
    Drawn<PointCloudRenderer> renderer(cloud);
    PointCloudStyle style;
    style.points.pointSize = 1.0f;
    style.showNormals = true;
    style.normals.color = zolt::Color3f(1.0f, 0.5f, 0.0f);
    style.normals.length = 0.5f;
    Frame(renderer, style);
    SaveColors("element_points_normals.png");
    // A line of length 0.5 starting at y = 0.01 ends at 0.51, so the sample at 0.25 lies on it and
    // the one at 0.75 lies past its tip.
    const glm::ivec2 along = PixelOf(0.51f, 0.25f);
    EXPECT_EQ(ColorAt(along.x, along.y), (Code{255, 128, 0, 0}));
    const glm::ivec2 beyond = PixelOf(0.51f, 0.75f);
    EXPECT_EQ(ColorAt(beyond.x, beyond.y), BACKGROUND);
}

// A renderer without data draws nothing, counts no points and refuses colours without throwing; an
// empty cloud draws nothing either.
TEST_F(PointCloudRendererTest, RendererWithoutDataDrawsNothing)
{
    Drawn<PointCloudRenderer> empty;
    EXPECT_EQ(empty.GetPointCount(), 0u);
    EXPECT_NO_THROW(empty.SetColors({zolt::Color3f(1.0f, 0.0f, 0.0f)}));
    // The colours are dropped with a log entry and no exception, unlike a wrong count on a
    // renderer that has a cloud.
    EXPECT_TRUE(Logged("nevo::draw::PointCloudRenderer::SetColors", {"no cloud"}));
    PointCloudStyle style;
    style.showNormals = true;
    Frame(empty, style);
    EXPECT_EQ(ColorAt(32, 32), BACKGROUND);

    // Here there is a cloud, but of zero points, so an empty colour list is the matching count and
    // is accepted.
    Drawn<PointCloudRenderer> none{zolt::PointCloud()};
    EXPECT_EQ(none.GetPointCount(), 0u);
    EXPECT_NO_THROW(none.SetColors({}));
    Frame(none, style);
    EXPECT_EQ(ColorAt(32, 32), BACKGROUND);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace nevo::draw::testing
