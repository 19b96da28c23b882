// Every element renderer in one frame of the render system, in two 192 x 192 views: the left view
// holds a picture placed plainly and mirrored, a 3 x 2 raster, circles and a frustum; the right view a
// graph with labels and line fields in the four colour modes. Saved as element_frame.png.

#include <cmath>
#include <memory>
#include <vector>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>

#include "NEVO_DRAW/gl_tests/DrawTestSupport.h"
#include "NEVO_DRAW/src/CircleRenderer.h"
#include "NEVO_DRAW/src/CircleStyle.h"
#include "NEVO_DRAW/src/FrustumRenderer.h"
#include "NEVO_DRAW/src/FrustumStyle.h"
#include "NEVO_DRAW/src/GraphRenderer.h"
#include "NEVO_DRAW/src/GraphStyle.h"
#include "NEVO_DRAW/src/ImageRenderer.h"
#include "NEVO_DRAW/src/ImageStyle.h"
#include "NEVO_DRAW/src/LineFieldRenderer.h"
#include "NEVO_DRAW/src/LineFieldStyle.h"
#include "NEVO_DRAW/src/RasterRenderer.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Scene.h"
#include "QOR/Texture2D.h"
#include "ZOLT/src/ColorPalette.h"

namespace nevo::draw::testing {
namespace {

using Pixel = qor::testing::Rgba;

// Alpha is 255 because the exact checks compare whole pixels of an opaque frame.
Pixel Bytes(const zolt::Color3f& color) {
    const zolt::Color3b bytes(color);
    return {bytes.r, bytes.g, bytes.b, 255};
}

// Counts the pixels of a rectangle whose right and bottom ends are excluded. A pixel counts when
// red, green and blue each differ by at most 3, so 252 matches 255 but 251 does not; alpha is
// ignored.
int CountNear(const Image& image, Pixel color, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Pixel p = image.At(x, y);
            bool near = true;
            for (int c = 0; c < 3; ++c) {
                near = near && std::abs(int(p[c]) - int(color[c])) <= 3;
            }
            count += near ? 1 : 0;
        }
    }
    return count;
}

class ElementRenderersFrameTest : public qor::testing::GlTest {};

// Fills both scenes, renders one frame and checks it in two ways. Points well inside a filled area
// are compared exactly; lines and glyphs, whose exact pixels depend on rasterisation, are only
// counted within a region that keeps other elements out.
TEST_F(ElementRenderersFrameTest, AllElementRenderersInTwoViewports) {
    constexpr int WIDTH = 384;
    constexpr int HEIGHT = 192;
    RenderSystem system(glm::uvec2(WIDTH, HEIGHT), RenderSystem::Mode::Visualization);
    system.SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
    system.SetBackgroundColor(zolt::COLOR_BLACK);
    system.GetTextRenderer()->LoadFont(FontPath(), 12.0f);
    auto left = std::make_shared<Scene>(0, 0, 192, 192);
    auto right = std::make_shared<Scene>(192, 0, 192, 192);
    for (const auto& scene : {left, right}) {
        // Axes would add pixels of their own to the regions counted below.
        scene->showAxes = false;
        system.AddScene(scene);
    }
    left->SetProjectionOrtho(8.0f, 0.1f, 20.0f);
    // The camera looks straight down -z from a point left of and above the world origin, so the
    // frustum around the origin appears right of and below the view's centre, away from the
    // pictures at the top left.
    left->GetCamera()->SetPositionAndLookAt(glm::vec3(-1.5f, 1.5f, 10.0f), glm::vec3(-1.5f, 1.5f, 0.0f),
                                            glm::vec3(0, 1, 0));

    // A 2 x 1 picture, red then green, placed 20 pixels per texel at (4, 4) and mirrored at (4, 30).
    const Pixel texels[2] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    auto texture = qor::Texture2D::Create(2, 1, gl::GL_RGBA8);
    texture->SetData(gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, texels);
    auto picture = std::make_shared<ImageRenderer>(texture);
    auto placed = std::make_shared<ImageStyle>();
    placed->fitToViewport = false;
    placed->useTransform = true;
    // Without blending between texels each pixel keeps one texel's exact colour, which the
    // equality checks need.
    placed->nearestFiltering = true;
    placed->transform.SetPosition(glm::vec3(4.0f, 4.0f, 0.0f));
    // At 20 pixels per texel the 2 x 1 picture covers x 4 to 24 in red and 24 to 44 in green, y 4
    // to 24.
    placed->transform.SetScaling(glm::vec3(20.0f, 20.0f, 1.0f));
    // Copying the style keeps the scale and filtering, so only the mirroring and the position
    // differ. Mirrored in x, the green texel comes first.
    auto mirrored = std::make_shared<ImageStyle>(*placed);
    mirrored->mirror.x = true;
    mirrored->transform.SetPosition(glm::vec3(4.0f, 30.0f, 0.0f));
    // One renderer is added twice with different styles, so both placements share the same
    // texture. A negative result ends the test here.
    ASSERT_GE(left->AddInstance(picture, placed, 1), 0);
    ASSERT_GE(left->AddInstance(picture, mirrored, 1), 0);

    auto raster = std::make_shared<RasterRenderer>();
    raster->SetResolution(glm::uvec2(3, 2), zolt::Color3b{255, 255, 255});
    raster->SetPixel(0, 0, zolt::Color3b{255, 0, 0});
    raster->SetPixel(2, 1, zolt::Color3b{0, 0, 255});
    auto rasterStyle = std::make_shared<ImageStyle>(*placed);
    rasterStyle->transform.SetPosition(glm::vec3(4.0f, 60.0f, 0.0f));
    // Cells are 10 pixels wide, so the raster covers x 4 to 34 and y 60 to 80. Cell (0, 0) has its
    // centre at (9, 65) and cell (2, 1) at (29, 75), the two points checked below.
    rasterStyle->transform.SetScaling(glm::vec3(10.0f, 10.0f, 1.0f));
    ASSERT_GE(left->AddInstance(raster, rasterStyle, 1), 0);

    auto circles = std::make_shared<CircleRenderer>();
    circles->AddCircles({glm::vec2(110.0f, 30.0f), glm::vec2(140.0f, 30.0f)}, 10.0f, zolt::COLOR_GOLD);
    // With radius 14 this circle spans x 156 to 184, clear of the second gold one, which ends at
    // 150.
    circles->AddCircle(geom::TSphere<2, float>{glm::vec2(170.0f, 30.0f), 14.0f}, zolt::COLOR_TURQUOISE);
    ASSERT_GE(left->AddInstance(circles, std::make_shared<CircleStyle>(), 1), 0);

    zolt::Frustum frustum;
    // From z = 1 looking down -z, the near plane lies at z = 0.5 and the far plane at z = -1. Seen
    // from z = 10 they are 9.5 and 11 away, inside the projection's 0.1 to 20.
    frustum.position = glm::vec3(0.0f, 0.0f, 1.0f);
    frustum.forward = glm::vec3(0.0f, 0.0f, -1.0f);
    frustum.up = glm::vec3(0.0f, 1.0f, 0.0f);
    frustum.near_distance = 0.5f;
    frustum.far_distance = 2.0f;
    frustum.horizontal_angle = 1.5f;
    frustum.vertical_angle = 1.2f;
    auto frustumStyle = std::make_shared<FrustumStyle>();
    frustumStyle->nearColor = zolt::COLOR_CRIMSON;
    frustumStyle->farColor = zolt::COLOR_LIME;
    frustumStyle->apexColor = zolt::COLOR_SKY_BLUE;
    ASSERT_GE(left->AddInstance(std::make_shared<FrustumRenderer>(frustum), frustumStyle, 1), 0);

    std::vector<glm::vec2> points;
    // Gives 21 samples, with x from 0 to 5 in steps of 0.25.
    for (int k = 0; k <= 20; ++k) {
        points.emplace_back(static_cast<float>(k) / 4.0f, std::sin(static_cast<float>(k) / 4.0f));
    }
    auto graphStyle = std::make_shared<GraphStyle>();
    // The rectangle is in the right scene's own pixels; the checks add that scene's x offset, so
    // 40 becomes 232 in the frame. No curve colour is set, so the gold count below relies on the
    // style's defaults.
    graphStyle->rect = geom::TRect<int>(40, 8, 184, 90);
    graphStyle->title = "sin(x)";
    ASSERT_GE(right->AddInstance(std::make_shared<GraphRenderer>(points), graphStyle, 1), 0);

    // The modes are stacked 10 pixels apart, at y 150, 160, 170 and 180, so each can be told from
    // the others by its rows.
    for (std::uint32_t mode = 0; mode < 4; ++mode) {
        const float y = 150.0f + 10.0f * static_cast<float>(mode);
        auto lines = std::make_shared<LineFieldRenderer>(std::vector<geom::LineSegment2>{
            {{10.0f, y}, {40.0f, y}}, {{50.0f, y}, {110.0f, y}}, {{120.0f, y}, {180.0f, y + 6.0f}}});
        auto style = std::make_shared<LineFieldStyle>();
        style->colorMode = mode;
        style->color = zolt::COLOR_SALMON;
        if (mode == 2) {
            // Three segments have six end points, so the buffer holds six colours, two for each
            // segment.
            style->userColorBuffer = lines->AddColors({zolt::COLOR_WHITE, zolt::COLOR_PLUM, zolt::COLOR_PLUM,
                                                       zolt::COLOR_AMBER, zolt::COLOR_AMBER, zolt::COLOR_WHITE});
        }
        ASSERT_GE(right->AddInstance(lines, style, 1), 0);
    }
    // Called after the last AddInstance, when every renderer is already in its scene.
    system.LoadShaders();

    const Image frame = RenderFrameImage(system, WIDTH, HEIGHT);
    // Saved before the checks, so the picture is there to look at when one of them fails.
    frame.SavePng("element_frame.png");

    EXPECT_EQ(frame.At(10, 10), texels[0]);  // picture, left half
    EXPECT_EQ(frame.At(10, 36), texels[1]);  // mirrored picture, left half
    EXPECT_EQ(frame.At(9, 65), (Pixel{255, 0, 0, 255}));   // raster (0, 0): top-left cell
    EXPECT_EQ(frame.At(29, 75), (Pixel{0, 0, 255, 255}));  // raster (2, 1): bottom-right cell
    EXPECT_EQ(frame.At(110, 30), Bytes(zolt::COLOR_GOLD));
    EXPECT_EQ(frame.At(170, 30), Bytes(zolt::COLOR_TURQUOISE));
    // The region begins at (80, 80), below the raster and the circles, so the green texels of the
    // pictures cannot be counted as the frustum's far colour.
    EXPECT_GT(CountNear(frame, Bytes(zolt::COLOR_LIME), 80, 80, 192, 192), 20);
    EXPECT_GT(CountNear(frame, Bytes(zolt::COLOR_GOLD), 192 + 40, 8, 192 + 185, 91), 20);
    // The labels and the title below the graph area: glyph pixels in the grid colour's hue.
    EXPECT_GT(CountNear(frame, Bytes(zolt::COLOR_GRAY_60), 192, 92, 384, 150), 5);
    // The region has 192 x 56 pixels, rows 92 to 147, which stops short of the first line field at
    // y 150. Subtracting the nearly black ones leaves the drawn pixels, including glyph edges too
    // faint to match the grid colour.
    EXPECT_GT(192 * 56 - CountNear(frame, Pixel{0, 0, 0, 255}, 192, 92, 384, 148), 100);
    // Rows 149 to 151 hold the line field of mode 0. Its two level segments are 30 and 60 pixels
    // long, so more than 50 matches are expected even without the slanted third one.
    EXPECT_GT(CountNear(frame, Bytes(zolt::COLOR_SALMON), 192, 149, 384, 152), 50);
    // The raster's first frame shows its pixels, never the message for a missing picture.
    EXPECT_EQ(CountNear(frame, Bytes(zolt::COLOR_RASPBERRY), 0, 0, WIDTH, HEIGHT), 0);
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR) << LogText();
}

}  // namespace
}  // namespace nevo::draw::testing
