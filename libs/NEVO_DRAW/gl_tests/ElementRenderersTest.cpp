// The element renderers drawn for real: images fitted and mirrored, rasters, graphs with labels,
// line fields in every colour mode, frustums and circles, in scenes with two viewports. Each test
// saves its frame as a PNG beside the test program.

#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "NEVO_DRAW/gl_tests/ElementFrameSupport.h"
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
#include "NEVO_DRAW/src/ProjectionParams.h"
#include "NEVO_DRAW/src/RasterRenderer.h"
#include "NEVO_DRAW/src/internal/GraphGrid.h"
#include "QOR/Texture2D.h"
#include "ZOLT/src/ColorPalette.h"

namespace nevo::draw::testing {
namespace {

const Rgba BLACK{0, 0, 0, 255};
const Rgba RED{255, 0, 0, 255};
const Rgba GREEN{0, 255, 0, 255};
const Rgba BLUE{0, 0, 255, 255};
const Rgba WHITE{255, 255, 255, 255};

// Texels given top row first, as the picture looks; texture rows run bottom-up.
std::shared_ptr<qor::Texture2D> Picture(unsigned int width, unsigned int height, const std::vector<Rgba>& topDown) {
    std::vector<Rgba> bottomUp;
    for (unsigned int y = height; y-- > 0;) {
        bottomUp.insert(bottomUp.end(), topDown.begin() + y * width, topDown.begin() + (y + 1) * width);
    }
    auto texture = qor::Texture2D::Create(width, height, gl::GL_RGBA8);
    texture->SetData(gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, bottomUp.data());
    return texture;
}

int CountNear(const Image& image, Rgba color, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            count += Near(image.At(x, y), color, 3) ? 1 : 0;
        }
    }
    return count;
}

// Apex at z = 1 looking down -Z, far plane 2 ahead, 1.5 radians across.
zolt::Frustum LookingDownZ(float nearDistance, float verticalAngle) {
    zolt::Frustum frustum;
    frustum.position = glm::vec3(0.0f, 0.0f, 1.0f);
    frustum.forward = glm::vec3(0.0f, 0.0f, -1.0f);
    frustum.up = glm::vec3(0.0f, 1.0f, 0.0f);
    frustum.near_distance = nearDistance;
    frustum.far_distance = 2.0f;
    frustum.horizontal_angle = 1.5f;
    frustum.vertical_angle = verticalAngle;
    return frustum;
}

class ElementRenderersTest : public ElementFrame {
protected:
    // A 128 x 64 frame with two 64 x 64 views side by side.
    void TwoViews() {
        UseFrameSize(128, 64);
        AddScene(0, 0, 64, 64);
        AddScene(64, 0, 64, 64);
    }
};

// A 2 x 1 picture (red, green) fitted into two 64 x 64 viewports: 64 x 32, centred vertically; the right
// view mirrors x. A third renderer without a picture shows its message in the right view instead.
TEST_F(ElementRenderersTest, ImagesFittedAndMirroredInTwoViewports) {
    TwoViews();
    auto image = std::make_shared<Driven<ImageRenderer>>(Picture(2, 1, {RED, GREEN}));
    auto fitted = std::make_shared<ImageStyle>();
    fitted->nearestFiltering = true;
    auto mirrored = std::make_shared<ImageStyle>(*fitted);
    mirrored->mirror.x = true;
    Add(0, image, fitted);
    Add(1, image, mirrored);

    const Image frame = RenderFrame();
    frame.SavePng("element_images.png");
    EXPECT_EQ(frame.At(10, 30), RED);
    EXPECT_EQ(frame.At(50, 30), GREEN);
    EXPECT_EQ(frame.At(10, 10), BLACK);  // above the fitted picture (rows 16 to 47)
    EXPECT_EQ(frame.At(10, 52), BLACK);
    EXPECT_EQ(frame.At(64 + 10, 30), GREEN);
    EXPECT_EQ(frame.At(64 + 50, 30), RED);
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);

    // Placement of the worked cases through the renderer's own transform.
    ProjectionParams params;
    params.viewportWidth = 400.0f;
    params.viewportHeight = 300.0f;
    params.viewportX0 = 30;
    params.viewportY0 = 40;
    ImageRenderer sized(qor::Texture2D::Create(100, 50, gl::GL_RGBA8));
    ImageStyle unfitted;
    unfitted.fitToViewport = false;
    EXPECT_EQ(sized.GetImageToViewportPixelTransform(unfitted, params) * glm::vec4(0, 0, 0, 1), glm::vec4(150, 125, 0, 1));
    EXPECT_EQ(sized.GetImageToPixelTransform(unfitted, params) * glm::vec4(0, 0, 0, 1), glm::vec4(180, 165, 0, 1));
    ImageStyle stretched;
    stretched.keepAspectRatio = false;
    EXPECT_EQ(sized.GetImageToViewportPixelTransform(stretched, params) * glm::vec4(100, 50, 0, 1),
              glm::vec4(400, 300, 0, 1));
}

TEST_F(ElementRenderersTest, WithoutAPictureTheMessageIsShownCentred) {
    TwoViews();
    auto empty = std::make_shared<Driven<ImageRenderer>>();
    Add(1, empty, std::make_shared<ImageStyle>());

    const Image frame = RenderFrame();
    frame.SavePng("element_no_image.png");
    const Box lit = LitBox(frame, BLACK);
    ASSERT_FALSE(lit.Empty());
    EXPECT_GE(lit.x0, 64);                    // only in the right view
    EXPECT_NEAR((lit.y0 + lit.y1) / 2, 32, 4);  // centred on the view's middle row
    EXPECT_GT(CountNear(frame, ToRgba(zolt::COLOR_RASPBERRY), 64, 0, 128, 64), 0);

    empty->SetImage(Picture(1, 1, {WHITE}));
    EXPECT_TRUE(LitBox(RenderFrame(), WHITE).Empty() == false);
    EXPECT_EQ(CountNear(ReadImage(128, 64), ToRgba(zolt::COLOR_RASPBERRY), 0, 0, 128, 64), 0);
}

// A 3 x 2 raster (odd width: rows of 9 bytes) placed unfitted at (2, 2), ten pixels per raster pixel.
// Row y = 0 is the picture's top row, so a host that inverts the image-to-pixel transform picks the
// raster pixel it sees.
TEST_F(ElementRenderersTest, RasterOfOddWidthUploadsEveryRow) {
    UseFrameSize(64, 64);
    AddScene(0, 0, 64, 64);
    auto raster = std::make_shared<Driven<RasterRenderer>>();
    auto style = std::make_shared<ImageStyle>();
    style->fitToViewport = false;
    style->nearestFiltering = true;
    style->useTransform = true;
    style->transform.SetPosition(glm::vec3(2.0f, 2.0f, 0.0f));
    style->transform.SetScaling(glm::vec3(10.0f, 10.0f, 1.0f));
    Add(0, raster, style);

    EXPECT_FALSE(raster->GetTexture());
    EXPECT_EQ(raster->GetResolution(), glm::uvec2(1, 1));
    raster->SetResolution(glm::uvec2(3, 2), zolt::Color3b{255, 0, 0});
    raster->SetResolution(glm::uvec2(3, 2), zolt::Color3b{0, 0, 255});  // same size: stays red
    EXPECT_EQ(raster->GetPixel(2, 1), (zolt::Color3b{255, 0, 0}));
    const zolt::Color3b colors[6] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    for (std::size_t i = 0; i < 6; ++i) {
        raster->SetPixel(i % 3, i / 3, colors[i]);
    }
    // GL's default row alignment, whatever a font load before left behind: the upload sets its own.
    gl::glPixelStorei(gl::GL_UNPACK_ALIGNMENT, 4);
    const Image frame = RenderFrame();
    frame.SavePng("element_raster.png");
    for (std::size_t i = 0; i < 6; ++i) {
        const int x = 2 + 10 * static_cast<int>(i % 3) + 5;
        const int y = 2 + 10 * static_cast<int>(i / 3) + 5;
        EXPECT_EQ(frame.At(x, y), (Rgba{colors[i].r, colors[i].g, colors[i].b, 255})) << "raster pixel " << i;
    }
    // Picking: every frame pixel over the raster, through the inverted transform, names the raster pixel
    // whose colour it shows.
    const glm::mat4 toImage = glm::inverse(raster->GetImageToPixelTransform(*style, scenes_[0]->GetProjectionParams()));
    for (int y = 2; y < 22; ++y) {
        for (int x = 2; x < 32; ++x) {
            const glm::vec4 picked = toImage * glm::vec4(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f, 1.0f);
            const zolt::Color3b& pixel = raster->GetPixel(static_cast<std::size_t>(picked.x), static_cast<std::size_t>(picked.y));
            ASSERT_EQ(frame.At(x, y), (Rgba{pixel.r, pixel.g, pixel.b, 255})) << "frame pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(frame.At(40, 10), BLACK);
    ASSERT_TRUE(raster->GetTexture());
    EXPECT_EQ(raster->GetTexture()->GetResolution(), glm::uvec2(3, 2));

    // New values keep the texture; a new size makes another; an empty raster has none.
    const auto texture = raster->GetTexture();
    raster->Clear(zolt::Color3b{1, 2, 3});
    raster->SyncRastersIfNeeded();
    EXPECT_EQ(raster->GetTexture(), texture);
    raster->SetResolution(glm::uvec2(5, 1), zolt::Color3b{0, 0, 0});
    raster->SyncRastersIfNeeded();
    EXPECT_NE(raster->GetTexture(), texture);
    raster->SetResolution(glm::uvec2(0, 5), zolt::Color3b{0, 0, 0});
    raster->SyncRastersIfNeeded();
    EXPECT_FALSE(raster->GetTexture());
    EXPECT_EQ(raster->GetResolution(), glm::uvec2(0, 5));
    EXPECT_EQ(raster->GetPixel(0, 0), (zolt::Color3b{0, 0, 0}));
    EXPECT_TRUE(Logged("nevo::draw::RasterRenderer::GetPixel", {"Pixel, at index: 0,0 is out of image bounds."}));
    raster->SetPixel(1, 0, zolt::Color3b{9, 9, 9});
    EXPECT_TRUE(Logged("nevo::draw::RasterRenderer::SetPixel", {"Pixel, at index: 1,0 is out of image bounds."}));
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
}

// Eleven values 0, 0.1, ..., 1 in the area (4, 4)-(60, 40) of the right view, labels in the grid colour.
TEST_F(ElementRenderersTest, GraphCurveGridAndLabels) {
    TwoViews();
    std::vector<float> values;
    for (int k = 0; k <= 10; ++k) {
        values.push_back(static_cast<float>(k) / 10.0f);
    }
    auto graph = std::make_shared<Driven<GraphRenderer>>(values);
    auto style = std::make_shared<GraphStyle>();
    style->rect = geom::TRect<int>(24, 4, 60, 40);
    style->gridColor = zolt::COLOR_GRAY_60;
    style->curveColor = zolt::COLOR_RED;
    style->pointSize = 3;
    style->title = "T";
    Add(1, graph, style);

    const Image frame = RenderFrame();
    frame.SavePng("element_graph.png");
    const Rgba grid = ToRgba(zolt::COLOR_GRAY_60);
    // The curve runs from the area's bottom-left corner to its top-right corner.
    const glm::vec2 middle = internal::GraphToScreen(glm::vec2(5.0f, 0.5f), glm::vec2(0.0f), glm::vec2(10.0f, 1.0f),
                                                     style->rect);
    EXPECT_TRUE(CountNear(frame, RED, 64 + int(middle.x) - 1, int(middle.y) - 1, 64 + int(middle.x) + 2,
                          int(middle.y) + 2) > 0);
    // Grid lines inside the area; the vertical line at x = 5 is drawn over the curve's gaps.
    EXPECT_GT(CountNear(frame, grid, 64 + 24, 4, 64 + 61, 41), 20);
    // x labels below the area and y labels left of it, in the grid colour; nothing in the left view.
    EXPECT_GT(CountNear(frame, grid, 64, 44, 128, 64), 0);
    EXPECT_GT(CountNear(frame, grid, 64, 0, 64 + 22, 44), 0);
    EXPECT_TRUE(LitBox(frame, BLACK).x0 >= 64);
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
}

// Graphs without points, with one point and with a negative dot size draw no curve or grid they cannot
// place, raise no GL error and end.
TEST_F(ElementRenderersTest, DegenerateGraphsDrawSafely) {
    UseFrameSize(64, 64);
    AddScene(0, 0, 64, 64);
    auto style = std::make_shared<GraphStyle>();
    style->rect = geom::TRect<int>(4, 4, 60, 60);
    style->pointSize = -3;
    style->lineWidth = -2;
    Add(0, std::make_shared<Driven<GraphRenderer>>(std::vector<glm::vec2>{}), style);
    Add(0, std::make_shared<Driven<GraphRenderer>>(std::vector<float>{2.0f}), style);
    Add(0, std::make_shared<Driven<GraphRenderer>>(std::vector<glm::vec2>{{1e9f, 0.0f}, {1e9f + 100.0f, 1.0f}}), style);
    RenderFrame().SavePng("element_graph_degenerate.png");
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR) << LogText();
}

// Points given in descending x make the curve in ascending x: (0, 0.1) up to (5, 1.1) and down to
// (10, 0.1) draws a peak, never the bottom edge. Points all at one x give no vertical grid lines but
// still the horizontal ones.
TEST_F(ElementRenderersTest, GraphSortsItsPointsAndKeepsTheGridOfAFlatAxis) {
    TwoViews();
    auto style = std::make_shared<GraphStyle>();
    style->rect = geom::TRect<int>(4, 4, 60, 60);
    style->curveColor = zolt::COLOR_RED;
    style->pointSize = 0;
    Add(0, std::make_shared<Driven<GraphRenderer>>(std::vector<glm::vec2>{{10.0f, 0.1f}, {0.0f, 0.1f}, {5.0f, 1.1f}}),
        style);
    auto flatStyle = std::make_shared<GraphStyle>(*style);
    flatStyle->curveColor = zolt::COLOR_BLUE;
    Add(1, std::make_shared<Driven<GraphRenderer>>(std::vector<glm::vec2>{{3.0f, 0.0f}, {3.0f, 1.0f}, {3.0f, 2.0f}}),
        flatStyle);

    const Image frame = RenderFrame();
    frame.SavePng("element_graph_order.png");
    EXPECT_EQ(CountNear(frame, RED, 16, 58, 48, 61), 0);  // no curve along the bottom edge
    EXPECT_TRUE(Near(frame.At(32, 4), RED, 3) || Near(frame.At(32, 5), RED, 3));  // the peak at the top
    const Rgba grid = ToRgba(zolt::COLOR_GRAY_60);
    int verticalGrid = 0;
    for (int x = 64 + 6; x < 64 + 58; ++x) {
        verticalGrid += Near(frame.At(x, 20), grid, 3) ? 1 : 0;
    }
    EXPECT_EQ(verticalGrid, 0);
    EXPECT_GT(CountNear(frame, grid, 64 + 4, 31, 64 + 61, 34), 40);  // the horizontal line at y = 1
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
}

// Four horizontal 2D lines, one per colour mode, in the left view; 3D lines in the right view.
TEST_F(ElementRenderersTest, LineFieldsInEveryColourMode) {
    TwoViews();
    const std::shared_ptr<Scene>& right = scenes_[1];
    right->SetProjectionOrtho(2.0f, 0.1f, 10.0f);
    right->GetCamera()->SetPositionAndLookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0));

    std::vector<std::shared_ptr<Driven<LineFieldRenderer>>> lines;
    std::vector<std::shared_ptr<LineFieldStyle>> styles;
    for (std::uint32_t mode = 0; mode < 4; ++mode) {
        const float y = 8.0f + 14.0f * static_cast<float>(mode);
        // A short segment first, so the long one is the longest of its renderer.
        lines.push_back(std::make_shared<Driven<LineFieldRenderer>>(std::vector<geom::LineSegment2>{
            {{4.0f, y + 5.0f}, {8.0f, y + 5.0f}}, {{4.0f, y}, {60.0f, y}}}));
        styles.push_back(std::make_shared<LineFieldStyle>());
        styles.back()->colorMode = mode;
        styles.back()->color = zolt::COLOR_GREEN;
    }
    const std::size_t user = lines[2]->AddColors({zolt::COLOR_WHITE, zolt::COLOR_WHITE, zolt::COLOR_TEAL, zolt::COLOR_TEAL});
    ASSERT_NE(user, LineFieldRenderer::NO_BUFFER);
    styles[2]->userColorBuffer = user;
    for (std::size_t i = 0; i < 4; ++i) {
        Add(0, lines[i], styles[i]);
    }
    auto world = std::make_shared<Driven<LineFieldRenderer>>(
        std::vector<geom::LineSegment3>{{glm::vec3(-0.5f, 0.0f, 0.0f), glm::vec3(0.5f, 0.0f, 0.0f)}});
    auto worldStyle = std::make_shared<LineFieldStyle>();
    worldStyle->color = zolt::COLOR_BLUE;
    Add(1, world, worldStyle);

    Image frame = RenderFrame();
    frame.SavePng("element_line_fields.png");
    auto rowCount = [&frame](int y, Rgba color) { return CountNear(frame, color, 0, y, 64, y + 1); };
    EXPECT_GT(rowCount(8, GREEN), 50);                       // mode 0: the style's colour
    EXPECT_GT(rowCount(22, Rgba{255, 255, 0, 255}), 50);     // mode 1: the longest segment is yellow
    EXPECT_GT(rowCount(36, ToRgba(zolt::COLOR_TEAL)), 50);   // mode 2: the long line teal,
    EXPECT_GT(rowCount(41, WHITE), 2);                       // the short one white
    EXPECT_TRUE(Near(frame.At(5, 50), ToRgba(zolt::COLOR_SKY_BLUE), 12)) << Str(frame.At(5, 50));  // mode 3: blue start
    EXPECT_TRUE(Near(frame.At(59, 50), ToRgba(zolt::COLOR_CRIMSON), 12)) << Str(frame.At(59, 50));  // red end
    EXPECT_GT(CountNear(frame, BLUE, 64, 31, 128, 34), 20);  // the 3D line across the right view's middle

    // A buffer index from a state file that names no colour buffer of these lines draws in the
    // style's colour; so does a user index after new lines dropped the user buffers.
    styles[2]->userColorBuffer = 12345;
    frame = RenderFrame();
    EXPECT_GT(rowCount(36, GREEN), 50);
    styles[2]->userColorBuffer = user;
    lines[2]->SetLines(std::vector<geom::LineSegment2>{{{4.0f, 36.0f}, {60.0f, 36.0f}}});
    frame = RenderFrame();
    EXPECT_GT(rowCount(36, GREEN), 50);
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR) << LogText();
    EXPECT_TRUE(log_->messages.empty()) << LogText();

    // 2D lines that become 3D draw in the 3D pass; an empty list keeps the lines.
    lines[0]->SetLines(std::vector<geom::LineSegment3>{});
    EXPECT_EQ(lines[0]->GetLineCount(), 2u);
    lines[0]->SetLines(std::vector<geom::LineSegment3>{{glm::vec3(100.0f), glm::vec3(101.0f)}});
    frame = RenderFrame();
    EXPECT_EQ(rowCount(8, GREEN), 0);
}

TEST_F(ElementRenderersTest, LineFieldColourCountsAreChecked) {
    LineFieldRenderer none;
    EXPECT_EQ(none.AddColors({}), LineFieldRenderer::NO_BUFFER);
    LineFieldRenderer lines(std::vector<geom::LineSegment3>{{glm::vec3(0.0f), glm::vec3(1.0f)},
                                                            {glm::vec3(1.0f), glm::vec3(2.0f)}});
    EXPECT_EQ(lines.AddColors(std::vector<zolt::Color3f>(3)), LineFieldRenderer::NO_BUFFER);
    EXPECT_TRUE(Logged("nevo::draw::LineFieldRenderer::AddColors",
                       {"User colors were not added successfully. Expected color array size = 4. Real size = 3."}));
    EXPECT_EQ(lines.AddColors(std::vector<zolt::Color3f>(2)), LineFieldRenderer::NO_BUFFER);
    EXPECT_NE(lines.AddColors(std::vector<zolt::Color3f>(4)), LineFieldRenderer::NO_BUFFER);
}

// A frustum looking down -Z seen from above: near edges red, far edges green, apex lines blue.
TEST_F(ElementRenderersTest, FrustumLinesInTheirGroupColours) {
    TwoViews();
    for (const auto& scene : scenes_) {
        scene->SetProjectionOrtho(4.0f, 0.1f, 20.0f);
        scene->GetCamera()->SetPositionAndLookAt(glm::vec3(0, 0, 10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    }
    const zolt::Frustum frustum = LookingDownZ(1.0f, 1.5f);
    auto renderer = std::make_shared<Driven<FrustumRenderer>>(frustum);
    auto withApex = std::make_shared<FrustumStyle>();
    withApex->nearColor = zolt::COLOR_RED;
    withApex->farColor = zolt::COLOR_GREEN;
    withApex->apexColor = zolt::COLOR_BLUE;
    auto withoutApex = std::make_shared<FrustumStyle>(*withApex);
    withoutApex->showApexLines = false;
    Add(0, renderer, withApex);
    Add(1, renderer, withoutApex);
    Add(1, std::make_shared<Driven<FrustumRenderer>>(), withApex);  // no frustum: draws nothing

    const Image frame = RenderFrame();
    frame.SavePng("element_frustum.png");
    // Seen along the axis the far rectangle is larger than the near one; the apex lies in the middle.
    EXPECT_GT(CountNear(frame, RED, 0, 0, 64, 64), 20);
    EXPECT_GT(CountNear(frame, GREEN, 0, 0, 64, 64), 20);
    EXPECT_GT(CountNear(frame, BLUE, 0, 0, 64, 64), 4);
    EXPECT_GT(CountNear(frame, RED, 64, 0, 128, 64), 20);
    EXPECT_EQ(CountNear(frame, BLUE, 64, 0, 128, 64), 0);
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
}

TEST_F(ElementRenderersTest, CirclesAreFilledDiscsUploadedAtTheirDraw) {
    TwoViews();
    auto circles = std::make_shared<Driven<CircleRenderer>>();
    Add(1, circles, std::make_shared<CircleStyle>());
    const Image nothing = RenderFrame();
    EXPECT_TRUE(LitBox(nothing, BLACK).Empty());

    circles->AddCircle(geom::TSphere<2, float>{glm::vec2(16.0f, 16.0f), 8.0f}, zolt::COLOR_RED);
    circles->AddCircles({glm::vec2(44.0f, 44.0f), glm::vec2(44.0f, 16.0f)}, 5.0f, zolt::COLOR_GREEN);
    const Image frame = RenderFrame();
    frame.SavePng("element_circles.png");
    EXPECT_EQ(frame.At(64 + 16, 16), RED);
    EXPECT_EQ(frame.At(64 + 16 + 6, 16), RED);
    EXPECT_EQ(frame.At(64 + 16 + 7, 16 + 7), BLACK);  // inside the square, outside the disc
    EXPECT_EQ(frame.At(64 + 44, 44), GREEN);
    EXPECT_EQ(frame.At(64 + 44, 16), GREEN);
    EXPECT_EQ(frame.At(64 + 44, 30), BLACK);
    EXPECT_TRUE(LitBox(frame, BLACK).x0 >= 64);

    circles->SetCircles({}, 3.0f, zolt::COLOR_BLUE);
    EXPECT_TRUE(LitBox(RenderFrame(), BLACK).Empty());
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
}

// The scene admits each renderer only with its own style kind.
TEST_F(ElementRenderersTest, RenderersPairOnlyWithTheirStyles) {
    Scene scene(0, 0, 64, 64);
    const std::shared_ptr<Renderer> renderers[] = {
        std::make_shared<LineFieldRenderer>(), std::make_shared<GraphRenderer>(std::vector<float>{1.0f, 2.0f}),
        std::make_shared<ImageRenderer>(), std::make_shared<RasterRenderer>(), std::make_shared<FrustumRenderer>(),
        std::make_shared<CircleRenderer>()};
    const std::shared_ptr<Style> styles[] = {std::make_shared<LineFieldStyle>(), std::make_shared<GraphStyle>(),
                                             std::make_shared<ImageStyle>(), std::make_shared<ImageStyle>(),
                                             std::make_shared<FrustumStyle>(), std::make_shared<CircleStyle>()};
    for (std::size_t r = 0; r < 6; ++r) {
        for (std::size_t s = 0; s < 6; ++s) {
            const bool own = r == s || (r == 2 && s == 3) || (r == 3 && s == 2);
            EXPECT_EQ(scene.AddInstance(renderers[r], styles[s], 0) >= 0, own) << r << " with " << s;
        }
        EXPECT_LT(scene.AddInstance(renderers[r], nullptr, 0), 0);
    }
}

}  // namespace
}  // namespace nevo::draw::testing
