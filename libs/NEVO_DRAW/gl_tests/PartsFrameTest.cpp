// A file of many small parts through the whole frame: parts that draw alike from one shared vertex array
// go in one draw call, and every part still shows exactly as its own style says, whatever breaks a run
// (another colour, a hidden part, its own place, another render mode, a part too large to share).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>

#include "NEVO_DRAW/gl_tests/DrawTestSupport.h"
#include "NEVO_DRAW/src/ColorSource.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/MeshRenderer.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Scene.h"
#include "QOR/ProgramList.h"
#include "QOR/ShaderPipeline.h"
#include "ZOLT/src/ColorPalette.h"
#include "ZOLT/src/Triangulation.h"

namespace nevo::draw::testing {
namespace {

using Pixel = qor::testing::Rgba;

constexpr int SIZE = 128;
constexpr int GRID = 8;
// The frame spans 16 world units at 8 pixels each: a cell of the 8 x 8 grid is 2 units (16 pixels) and
// a part's square 1.25 units (10 pixels).
constexpr float CELL = 2.0f;
constexpr float SQUARE = 1.25f;

// A square with its lower-left corner at (x, y), split into `split` x `split` quads (two triangles
// each), so that a large split makes a mesh too big to share its vertex array.
zolt::Mesh Square(float x, float y, int split = 1) {
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    const int side = split + 1;
    mesh.points->Resize(static_cast<std::uint32_t>(side * side));
    glm::vec3* positions = mesh.points->GetPositions();
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            positions[j * side + i] = glm::vec3(x + SQUARE * i / split, y + SQUARE * j / split, 0.0f);
        }
    }
    std::vector<glm::uvec3> faces;
    for (int j = 0; j < split; ++j) {
        for (int i = 0; i < split; ++i) {
            const auto corner = static_cast<unsigned>(j * side + i);
            faces.emplace_back(corner, corner + 1, corner + side + 1);
            faces.emplace_back(corner, corner + side + 1, corner + side);
        }
    }
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces(faces);
    return mesh;
}

glm::vec2 CellCorner(int part) {
    return {-GRID * CELL / 2 + CELL * (part % GRID) + 0.25f, -GRID * CELL / 2 + CELL * (part / GRID) + 0.25f};
}

// The pixel at the centre of the square drawn at the cell's corner, from the top-left of the frame.
glm::ivec2 PixelOfCentre(glm::vec2 corner) {
    const glm::vec2 centre = corner + glm::vec2(SQUARE / 2);
    const float pixelsPerUnit = SIZE / (GRID * CELL);
    return {static_cast<int>((centre.x + GRID * CELL / 2) * pixelsPerUnit),
            static_cast<int>((GRID * CELL / 2 - centre.y) * pixelsPerUnit)};
}

Pixel Bytes(const zolt::Color3f& color) {
    const auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(c * 255.0f)); };
    return {byte(color.r), byte(color.g), byte(color.b), 255};
}

// The system draws on black without smoothing; its one scene looks straight at the whole grid.
std::shared_ptr<Scene> ShowGrid(RenderSystem& system) {
    system.SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
    system.SetBackgroundColor(zolt::COLOR_BLACK);
    system.SetAntiAliasingMethod(AntiAliasing::None);
    auto scene = std::make_shared<Scene>(0, 0, SIZE, SIZE);
    scene->showAxes = false;
    scene->SetProjectionOrtho(GRID * CELL, 0.1f, 20.0f);
    scene->GetCamera()->SetPositionAndLookAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0, 1, 0));
    system.AddScene(scene);
    return scene;
}

const zolt::Color3f GREY(0.5f, 0.5f, 0.5f);
const zolt::Color3f RED(1.0f, 0.0f, 0.0f);
const Pixel BACKGROUND = {0, 0, 0, 255};

// What a case changes about part `part` (its style, its mesh's split) before the frame.
struct Change {
    std::function<bool(int)> applies;
    std::function<void(GeometryStyle&)> style;
    int split = 1;
    // Where the part shows, from its cell's corner; nothing when it does not show.
    glm::vec2 moved{0.0f};
    bool shows = true;
};

using PartsFrameTest = qor::testing::GlTest;

TEST_F(PartsFrameTest, PartsDrawnTogetherEachShowAsTheirStyleSays) {
    struct Case {
        const char* what;
        std::vector<Change> changes;
    };
    const auto every = [](int n, int from) { return [n, from](int part) { return part % n == from; }; };
    const auto only = [](int which) { return [which](int part) { return part == which; }; };
    const Case cases[] = {
        {"all alike", {}},
        {"every fifth red", {{every(5, 2), [](GeometryStyle& s) { s.surfaceMaterial.color = RED; }}}},
        {"hidden parts", {{every(7, 3), [](GeometryStyle& s) { s.visible = false; }, 1, {}, false}}},
        // Moved off the frame, and one cell to the right onto a hidden part's cell: each is drawn with its
        // own model matrix, not with its neighbours'.
        {"parts placed elsewhere",
         {{only(27), [](GeometryStyle& s) { s.transform.SetPosition(glm::vec3(0.0f, -100.0f, 0.0f)); }, 1, {}, false},
          {only(44), [](GeometryStyle& s) { s.transform.SetPosition(glm::vec3(CELL, 0.0f, 0.0f)); }, 1, {CELL, 0.0f}},
          {only(45), [](GeometryStyle& s) { s.visible = false; }, 1, {}, false}}},
        {"wires and points only", {{every(6, 1), [](GeometryStyle& s) { s.renderMode = GeometryStyle::Wires; }, 1, {}, false},
                                   {only(40), [](GeometryStyle& s) { s.renderMode = GeometryStyle::Points; s.pointSize = 2.0f; }, 1, {}, false}}},
        {"a part too large to share", {{only(33), [](GeometryStyle&) {}, 130}}},
        {"a red part too large to share", {{only(34), [](GeometryStyle& s) { s.surfaceMaterial.color = RED; }, 130}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderSystem system(glm::uvec2(SIZE, SIZE), RenderSystem::Mode::Visualization);
        const std::shared_ptr<Scene> scene = ShowGrid(system);

        struct Expected {
            glm::vec2 corner;
            bool shows;
            Pixel colour;
        };
        std::vector<Expected> expected;
        std::vector<std::shared_ptr<MeshRenderer>> renderers;
        for (int part = 0; part < GRID * GRID; ++part) {
            auto style = std::make_shared<GeometryStyle>();
            style->surfaceMaterial = shader::Material(GREY);
            style->surfaceMaterial.useLighting = false;
            int split = 1;
            Expected shown{CellCorner(part), true, Bytes(GREY)};
            for (const Change& change : c.changes) {
                if (!change.applies(part)) continue;
                change.style(*style);
                split = change.split;
                shown.corner += change.moved;
                shown.shows = change.shows;
                shown.colour = Bytes(style->surfaceMaterial.color);
            }
            const glm::vec2 corner = CellCorner(part);
            renderers.push_back(std::make_shared<MeshRenderer>(Square(corner.x, corner.y, split)));
            ASSERT_GE(scene->AddInstance(renderers.back(), style, 0), 0);
            // A part moved onto another's cell is checked there; the cell it left stays empty.
            if (shown.corner != corner) expected.push_back({corner, false, BACKGROUND});
            expected.push_back(shown);
        }
        system.LoadShaders();
        const Image frame = RenderFrameImage(system, SIZE, SIZE);
        frame.SavePng(std::string("parts_frame_") + std::to_string(&c - cases) + ".png");

        for (std::size_t i = 0; i < expected.size(); ++i) {
            const glm::ivec2 pixel = PixelOfCentre(expected[i].corner);
            const bool movedHere = std::any_of(expected.begin(), expected.end(), [&](const Expected& other) {
                return other.shows && &other != &expected[i] && other.corner == expected[i].corner;
            });
            if (!expected[i].shows && movedHere) continue;
            const Pixel want = expected[i].shows ? expected[i].colour : BACKGROUND;
            EXPECT_TRUE(Near(frame.At(pixel.x, pixel.y), want, 1))
                << "entry " << i << " at " << pixel.x << ", " << pixel.y << ": " << Str(frame.At(pixel.x, pixel.y))
                << " instead of " << Str(want);
        }
        // Between the squares nothing is drawn.
        EXPECT_EQ(frame.At(1, 1), BACKGROUND);
        EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
    }
}

// Parts of equal materials share one material record, and each frame gathers the parts it shows once.
// Frame after frame parts take another colour and back, hide and show again, or join the scene: each
// shows as its style says now, whether it moved to another record or stayed on the one it shared.
TEST_F(PartsFrameTest, PartsChangedBetweenFramesEachShowAsTheirStyleSaysNow) {
    const zolt::Color3f BLUE(0.0f, 0.0f, 1.0f);
    constexpr int FIRST_PARTS = GRID;
    constexpr int ALL_PARTS = 2 * GRID;
    struct Frame {
        const char* what;
        std::vector<std::pair<int, zolt::Color3f>> recolours;
        std::vector<int> toggled;
        // Parts from FIRST_PARTS on are added before this frame.
        bool addsParts = false;
    };
    const Frame frames[] = {
        {"all grey", {}, {}},
        {"one red, one blue", {{2, RED}, {5, BLUE}}, {}},
        {"the red one grey again", {{2, GREY}}, {}},
        {"every part red", {{0, RED}, {1, RED}, {2, RED}, {3, RED}, {4, RED}, {5, RED}, {6, RED}, {7, RED}}, {}},
        {"one blue among the red", {{4, BLUE}}, {}},
        {"two hidden", {}, {3, 4}},
        {"one shown again, grey", {{4, GREY}}, {4}},
        {"parts added", {{FIRST_PARTS + 1, BLUE}}, {}, true},
    };

    RenderSystem system(glm::uvec2(SIZE, SIZE), RenderSystem::Mode::Visualization);
    const std::shared_ptr<Scene> scene = ShowGrid(system);
    std::vector<std::shared_ptr<GeometryStyle>> styles;
    std::vector<std::shared_ptr<MeshRenderer>> renderers;
    for (int part = 0; part < ALL_PARTS; ++part) {
        styles.push_back(std::make_shared<GeometryStyle>());
        styles.back()->surfaceMaterial = shader::Material(GREY);
        styles.back()->surfaceMaterial.useLighting = false;
        const glm::vec2 corner = CellCorner(part);
        renderers.push_back(std::make_shared<MeshRenderer>(Square(corner.x, corner.y)));
    }
    int shownParts = 0;
    const auto addParts = [&](int count) {
        for (; shownParts < count; ++shownParts) {
            const auto part = static_cast<std::size_t>(shownParts);
            ASSERT_GE(scene->AddInstance(renderers[part], styles[part], 0), 0);
        }
        system.LoadShaders();
    };
    addParts(FIRST_PARTS);

    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        if (frame.addsParts) addParts(ALL_PARTS);
        for (const auto& [part, colour] : frame.recolours) {
            styles[static_cast<std::size_t>(part)]->surfaceMaterial.color = colour;
        }
        for (const int part : frame.toggled) {
            styles[static_cast<std::size_t>(part)]->visible = !styles[static_cast<std::size_t>(part)]->visible;
        }
        const Image image = RenderFrameImage(system, SIZE, SIZE);
        for (int part = 0; part < ALL_PARTS; ++part) {
            const auto& style = *styles[static_cast<std::size_t>(part)];
            const glm::ivec2 pixel = PixelOfCentre(CellCorner(part));
            const Pixel want = part < shownParts && style.visible ? Bytes(style.surfaceMaterial.color) : BACKGROUND;
            EXPECT_TRUE(Near(image.At(pixel.x, pixel.y), want, 1))
                << "part " << part << ": " << Str(image.At(pixel.x, pixel.y)) << " instead of " << Str(want);
        }
    }
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
}

// Parts without colours of their own share the shared array's black until they are given colours: then
// each shows its own, small parts and one with more vertices alike, and parts made afterwards are black.
TEST_F(PartsFrameTest, PartsWithoutColoursTakeCustomColoursEachForItself) {
    const zolt::Color3f BLUE(0.0f, 0.0f, 1.0f);
    const zolt::Color3f BLACK(0.0f, 0.0f, 0.0f);
    constexpr int LARGE_PART = 5;
    // 33 x 33 vertices: more than most parts, still small enough to share the array.
    constexpr int LARGE_SPLIT = 32;

    RenderSystem system(glm::uvec2(SIZE, SIZE), RenderSystem::Mode::Visualization);
    const std::shared_ptr<Scene> scene = ShowGrid(system);
    // Black parts show on white.
    system.SetBackgroundColor(zolt::COLOR_WHITE);
    std::vector<std::shared_ptr<MeshRenderer>> renderers;
    std::vector<zolt::Color3f> shown;
    const auto addParts = [&](int count) {
        for (int part = static_cast<int>(renderers.size()); part < count; ++part) {
            auto style = std::make_shared<GeometryStyle>();
            style->surfaceMaterial = shader::Material(GREY);
            style->surfaceMaterial.useLighting = false;
            style->colorSource = color_source::PerVertex;
            const glm::vec2 corner = CellCorner(part);
            renderers.push_back(
                std::make_shared<MeshRenderer>(Square(corner.x, corner.y, part == LARGE_PART ? LARGE_SPLIT : 1)));
            ASSERT_GE(scene->AddInstance(renderers.back(), style, 0), 0);
            shown.push_back(BLACK);
        }
        system.LoadShaders();
    };
    const auto recolour = [&](int part, const zolt::Color3f& colour) {
        MeshRenderer& renderer = *renderers[static_cast<std::size_t>(part)];
        const int side = part == LARGE_PART ? LARGE_SPLIT + 1 : 2;
        renderer.SetCustomColors(std::vector<zolt::Color3f>(static_cast<std::size_t>(side * side), colour));
        shown[static_cast<std::size_t>(part)] = colour;
    };
    const auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        const Image image = RenderFrameImage(system, SIZE, SIZE);
        for (std::size_t part = 0; part < shown.size(); ++part) {
            const glm::ivec2 pixel = PixelOfCentre(CellCorner(static_cast<int>(part)));
            EXPECT_TRUE(Near(image.At(pixel.x, pixel.y), Bytes(shown[part]), 1))
                << "part " << part << ": " << Str(image.At(pixel.x, pixel.y)) << " instead of " << Str(Bytes(shown[part]));
        }
    };

    addParts(GRID);
    check("all black");
    recolour(2, RED);
    recolour(3, BLUE);
    recolour(LARGE_PART, RED);
    check("three recoloured");
    addParts(2 * GRID);
    recolour(GRID + 1, BLUE);
    check("parts added after the recolouring");
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
}

// A pass asks every instance once which of the list's first 64 programs it may draw with; for the
// programs after those it asks as it draws. Parts whose programs come after many others show as
// their styles say.
TEST_F(PartsFrameTest, PartsShowAlsoWhenTheirProgramsComeAfterSixtyFourOthers) {
    auto programs = std::make_shared<qor::ProgramList>();
    qor::ShaderPipeline pipeline;
    pipeline.SetVert("#version 450\nvoid main() { gl_Position = vec4(2.0, 2.0, 2.0, 1.0); }\n");
    pipeline.SetFrag("#version 450\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n");
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(programs->AddFromSource("UNUSED_" + std::to_string(i), pipeline, {})) << i;
    }
    RenderSystem system(glm::uvec2(SIZE, SIZE), programs, RenderSystem::Mode::Visualization);
    const std::shared_ptr<Scene> scene = ShowGrid(system);
    constexpr int RED_PART = 3;
    constexpr int HIDDEN_PART = 5;
    std::vector<std::shared_ptr<MeshRenderer>> renderers;
    for (int part = 0; part < GRID; ++part) {
        auto style = std::make_shared<GeometryStyle>();
        style->surfaceMaterial = shader::Material(part == RED_PART ? RED : GREY);
        style->surfaceMaterial.useLighting = false;
        style->visible = part != HIDDEN_PART;
        const glm::vec2 corner = CellCorner(part);
        renderers.push_back(std::make_shared<MeshRenderer>(Square(corner.x, corner.y)));
        ASSERT_GE(scene->AddInstance(renderers.back(), style, 0), 0);
    }
    system.LoadShaders();
    const Image image = RenderFrameImage(system, SIZE, SIZE);
    for (int part = 0; part < GRID; ++part) {
        const glm::ivec2 pixel = PixelOfCentre(CellCorner(part));
        const Pixel want = part == HIDDEN_PART ? BACKGROUND : Bytes(part == RED_PART ? RED : GREY);
        EXPECT_TRUE(Near(image.At(pixel.x, pixel.y), want, 1))
            << "part " << part << ": " << Str(image.At(pixel.x, pixel.y)) << " instead of " << Str(want);
    }
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR);
}

}  // namespace
}  // namespace nevo::draw::testing
