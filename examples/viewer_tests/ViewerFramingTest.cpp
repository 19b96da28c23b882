// The viewer as a user starts it, under the test display: files of tiny, unit and huge meshes and a file
// of many parts open framed whole in the view, and a camera the user moved is where it was left when the
// same file is opened again. Each case writes its files into a fresh folder and runs the viewer there.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "ViewerTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace viewer_testing;

// A skeleton whose joints all lie on one vertical line: its box has no extent across.
const char* const STRAIGHT_CHAIN_BVH = R"(HIERARCHY
ROOT Hips
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT Spine
  {
    OFFSET 0 1 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT Neck
    {
      OFFSET 0 1 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET 0 1 0
      }
    }
  }
}
MOTION
Frames: 2
Frame Time: 0.5
0 0 0 0 0 0 0 0 0 0 0 0
0 0 0 0 0 0 0 0 0 0 0 0
)";

// Runs the viewer on the file in the folder for a few frames and returns its screenshot.
Image RunViewer(const fs::path& folder, const fs::path& file, const std::string& shot) {
    const ViewerExit run = StartViewer(folder, file, shot);
    EXPECT_EQ(run.status, 0) << run.command;
    return ReadPng(run.screenshot);
}

// The view's canvas: the window left of the sidebar, inside a frame of a few pixels (the view window
// draws a line along its top). The sidebar starts at the first column right of the middle that differs
// from the view's background nearly all the way down; framed data never fills that much of a column.
struct Canvas {
    int left = 0, top = 0, right = 0, bottom = 0;
    glm::ivec3 background;
};

constexpr int INSET = 3;
// The sidebar's toggle button stands in the canvas's top-right corner.
constexpr int BUTTON_CORNER = 40;

bool Near(const glm::ivec3& a, const glm::ivec3& b) {
    const glm::ivec3 d = glm::abs(a - b);
    return d.x <= 6 && d.y <= 6 && d.z <= 6;
}

// The models are grey under slightly tinted lights; the world axes at the origin are red, green and blue
// lines and are not part of the model.
bool IsModel(const glm::ivec3& colour, const glm::ivec3& background) {
    const int spread = glm::max(colour.x, glm::max(colour.y, colour.z)) - glm::min(colour.x, glm::min(colour.y, colour.z));
    return !Near(colour, background) && spread < 60;
}

Canvas FindCanvas(const Image& image) {
    Canvas canvas;
    canvas.left = INSET;
    canvas.top = INSET;
    canvas.bottom = image.height - INSET;
    canvas.background = image.At(INSET, INSET);
    canvas.right = image.width - INSET;
    for (int x = image.width / 2; x < image.width; ++x) {
        int differing = 0;
        for (int y = 0; y < image.height; ++y) differing += Near(image.At(x, y), canvas.background) ? 0 : 1;
        if (differing > image.height * 9 / 10) {
            canvas.right = x - INSET;
            break;
        }
    }
    return canvas;
}

struct Coverage {
    int edgePixels = 0;  // pixels of the data on the canvas's outermost ring
    double share = 0.0;  // share of the canvas that the data covers
};

Coverage Measure(const Image& image, const Canvas& canvas) {
    Coverage coverage;
    int covered = 0;
    for (int y = canvas.top; y < canvas.bottom; ++y) {
        for (int x = canvas.left; x < canvas.right; ++x) {
            if (x >= canvas.right - BUTTON_CORNER && y < canvas.top + BUTTON_CORNER) continue;
            if (!IsModel(image.At(x, y), canvas.background)) continue;
            ++covered;
            if (x == canvas.left || y == canvas.top || x == canvas.right - 1 || y == canvas.bottom - 1) {
                ++coverage.edgePixels;
            }
        }
    }
    coverage.share = static_cast<double>(covered) /
                     (static_cast<double>(canvas.right - canvas.left) * (canvas.bottom - canvas.top));
    return coverage;
}

std::vector<glm::vec3> Grid(int perSide, float size, const glm::vec3& centre) {
    std::vector<glm::vec3> centres;
    const float cell = size / perSide;
    for (int i = 0; i < perSide * perSide * perSide; ++i) {
        const glm::vec3 index(i % perSide, (i / perSide) % perSide, i / (perSide * perSide));
        centres.push_back(centre + (index + 0.5f) * cell - glm::vec3(0.5f * size));
    }
    return centres;
}

// The bounding rectangle of the data's pixels, as shares of the canvas's width and height: its centre
// from the canvas's top-left corner and its size.
struct ModelBox {
    glm::dvec2 centre{0.0}, size{0.0};
};

ModelBox FindModel(const Image& image, const Canvas& canvas) {
    glm::ivec2 lowest(image.width, image.height), highest(-1, -1);
    for (int y = canvas.top; y < canvas.bottom; ++y) {
        for (int x = canvas.left; x < canvas.right; ++x) {
            if (x >= canvas.right - BUTTON_CORNER && y < canvas.top + BUTTON_CORNER) continue;
            if (!IsModel(image.At(x, y), canvas.background)) continue;
            lowest = glm::min(lowest, glm::ivec2(x, y));
            highest = glm::max(highest, glm::ivec2(x, y));
        }
    }
    ModelBox box;
    if (highest.x < 0) return box;
    const glm::dvec2 canvasSize(canvas.right - canvas.left, canvas.bottom - canvas.top);
    box.centre = ((glm::dvec2(lowest) + glm::dvec2(highest)) * 0.5 - glm::dvec2(canvas.left, canvas.top)) / canvasSize;
    box.size = glm::dvec2(highest - lowest + 1) / canvasSize;
    return box;
}

struct FileCase {
    const char* name;
    const char* extension;
    std::string content;
    double leastShare;  // of the canvas that the data covers: thin bones cover little of their box
    // How far the middle of the drawn data may lie from the canvas's middle, as a share of its size: a
    // skeleton's root joint counts for its box but is not drawn, so its figure sits off the middle.
    double centreTolerance;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class ViewerFramingTest : public ::testing::TestWithParam<FileCase> {};

// The first start frames the file; the second restores the camera the first one stored, which must show
// the same.
TEST_P(ViewerFramingTest, OpensTheFileWholeInsideTheCanvasAtEveryStart) {
    const FileCase& c = GetParam();
    Folder folder("viewer-framing");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / (std::string(c.name) + c.extension);
    std::ofstream(file) << c.content;

    for (const char* shotName : {"first.png", "second.png"}) {
        SCOPED_TRACE(shotName);
        const Image shot = RunViewer(folder.Path(), file, shotName);
        ASSERT_GT(shot.width, 0);
        const Canvas canvas = FindCanvas(shot);
        ASSERT_GT(canvas.right, shot.width / 2) << "no view canvas found";
        const Coverage coverage = Measure(shot, canvas);
        EXPECT_EQ(coverage.edgePixels, 0) << "the model is cut off by the canvas's edge";
        EXPECT_GT(coverage.share, c.leastShare) << "the model fills too little of the canvas";
        const ModelBox model = FindModel(shot, canvas);
        EXPECT_GT(std::max(model.size.x, model.size.y), 0.3) << "the model is small in the canvas";
        EXPECT_NEAR(model.centre.x, 0.5, c.centreTolerance) << "the model is off-centre";
        EXPECT_NEAR(model.centre.y, 0.5, c.centreTolerance) << "the model is off-centre";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewerFramingTest,
    ::testing::Values(FileCase{"tiny_cube", ".obj", CubesObj({glm::vec3(0.02f, -0.01f, 0.0f)}, 0.01f), 0.05, 0.1},
                      FileCase{"unit_cube", ".obj", CubesObj({glm::vec3(0.0f)}, 1.0f), 0.05, 0.1},
                      FileCase{"off_centre_cube", ".obj", CubesObj({glm::vec3(3.0f, 1.0f, -2.0f)}, 1.0f), 0.05, 0.1},
                      FileCase{"cube_with_a_nan_vertex", ".obj", CubesObj({glm::vec3(3.0f, 1.0f, -2.0f)}, 1.0f, true),
                               0.05, 0.1},
                      FileCase{"cube_10_micrometres_across", ".obj", CubesObj({glm::vec3(0.0f)}, 1e-5f), 0.05, 0.1},
                      FileCase{"huge_cube", ".obj", CubesObj({glm::vec3(20000.0f, 0.0f, -5000.0f)}, 10000.0f), 0.05, 0.1},
                      FileCase{"many_parts", ".obj", CubesObj(Grid(4, 8.0f, glm::vec3(0.0f)), 1.0f), 0.05, 0.1},
                      FileCase{"straight_chain", ".bvh", STRAIGHT_CHAIN_BVH, 0.002, 0.2}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// The layout file holds one view; its record ends with the camera look: version (4 bytes), target,
// position and up (12 bytes each), the fixed-orbit flag (1 byte) and axis (12 bytes).
constexpr std::size_t CAMERA_LOOK_BYTES = 53;
constexpr std::size_t POSITION_FROM_END = CAMERA_LOOK_BYTES - 4 - 12;

glm::vec3 ReadVec3(const std::string& bytes, std::size_t at) {
    glm::vec3 v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

// The user moves away from the model and closes the viewer; the next run shows the model from there.
TEST(ViewerCameras, ARestartKeepsTheCameraTheUserLeft) {
    Folder folder("viewer-framing");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "cube.obj";
    WriteCubes(file, {glm::vec3(0.0f)}, 1.0f);
    const Image framed = RunViewer(folder.Path(), file, "framed.png");
    const fs::path layout = SettingsFolder(folder.Path(), file) / "viewareas.bin";
    std::string bytes = ReadBytes(layout);
    ASSERT_GT(bytes.size(), 8 + CAMERA_LOOK_BYTES);
    ASSERT_EQ(bytes[0], 1) << "one view";

    // Twice as far from the target along the same line.
    const std::size_t at = bytes.size() - POSITION_FROM_END;
    const glm::vec3 target = ReadVec3(bytes, at - 12);
    const glm::vec3 moved = target + 2.0f * (ReadVec3(bytes, at) - target);
    std::memcpy(bytes.data() + at, &moved, sizeof moved);
    std::ofstream(layout, std::ios::binary | std::ios::trunc) << bytes;

    const Image again = RunViewer(folder.Path(), file, "again.png");
    const std::string stored = ReadBytes(layout);
    ASSERT_EQ(stored.size(), bytes.size());
    const glm::vec3 kept = ReadVec3(stored, at);
    EXPECT_LT(glm::distance(kept, moved), 1e-4f * glm::length(moved)) << "the stored camera was replaced";

    // In pixels: from twice as far the model covers about a quarter of what it covered.
    const Canvas canvas = FindCanvas(framed);
    const double before = Measure(framed, canvas).share;
    const double after = Measure(again, FindCanvas(again)).share;
    EXPECT_GT(before, 0.05);
    EXPECT_LT(after, 0.5 * before);
    EXPECT_GT(after, 0.1 * before);
}

// A layout that cannot be read is reported once (the viewer does not read it a second time) and the file
// is framed as if opened for the first time.
TEST(ViewerCameras, AnUnreadableLayoutIsReportedOnceAndTheFileIsFramed) {
    Folder folder("viewer-framing");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "cube.obj";
    WriteCubes(file, {glm::vec3(0.0f)}, 1.0f);
    const fs::path layout = SettingsFolder(folder.Path(), file) / "viewareas.bin";
    fs::create_directories(layout.parent_path());
    const std::uint64_t claimedViews = 1000;
    std::ofstream(layout, std::ios::binary).write(reinterpret_cast<const char*>(&claimedViews), sizeof claimedViews);

    const Image shot = RunViewer(folder.Path(), file, "shot.png");
    const std::string log = ReadBytes(folder.Path() / "shot.png.log");
    const std::string message = "claims 1000 views";
    const std::size_t first = log.find(message);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(message, first + 1), std::string::npos) << log;
    EXPECT_GT(Measure(shot, FindCanvas(shot)).share, 0.05);
}

// The view layout file with one view: a view record starts after the 8-byte count with its version
// (4 bytes), then the place and size (relative share and pixels, 4 bytes each), the axes flag (1),
// grid mode (4) and units (4), the two sidebar flags (1 each), and the near and far planes (4 each).
constexpr std::size_t VIEW_X_RELATIVE_AT = 8 + 4;
constexpr std::size_t NEAR_AT = VIEW_X_RELATIVE_AT + 32 + 1 + 4 + 4 + 1 + 1;
constexpr std::size_t FAR_AT = NEAR_AT + 4;

void PutFloat(std::string& bytes, std::size_t at, float value) { std::memcpy(bytes.data() + at, &value, sizeof value); }

// A stored view damaged so that it would show nothing (a place 3e38 window widths away, a near plane at
// the far one, a camera that is not a number) is refused with one warning, and the file is framed as at
// its first start; the cube stands away from the origin, where the default camera would not see it.
TEST(ViewerCameras, ADamagedStoredViewIsRefusedAndTheFileFramed) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* warning;
    };
    const Case cases[] = {
        {"view place 3e38", [](std::string& b) { PutFloat(b, VIEW_X_RELATIVE_AT, 3e38f); },
         "view 0 position is not finite or lies far outside the window"},
        {"near at far",
         [](std::string& b) {
             PutFloat(b, NEAR_AT, 5.0f);
             PutFloat(b, FAR_AT, 5.0f);
         },
         "view 0 near plane is not below the far plane"},
        {"near beyond far",
         [](std::string& b) {
             PutFloat(b, NEAR_AT, 50.0f);
             PutFloat(b, FAR_AT, 2.0f);
         },
         "view 0 near plane is not below the far plane"},
        {"camera not a number",
         [](std::string& b) { PutFloat(b, b.size() - POSITION_FROM_END, std::numeric_limits<float>::quiet_NaN()); },
         "view 0 camera pose gives no usable view"},
        {"camera 3e38 away", [](std::string& b) { PutFloat(b, b.size() - POSITION_FROM_END + 4, 3e38f); },
         "view 0 camera pose gives no usable view"},
    };
    // Every case damages what the same first start stored; that start runs once and its settings are put
    // back before each case.
    Folder folder("viewer-framing");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "cube.obj";
    WriteCubes(file, {glm::vec3(40.0f, -10.0f, 25.0f)}, 2.0f);
    RunViewer(folder.Path(), file, "framed.png");
    const fs::path layout = SettingsFolder(folder.Path(), file) / "viewareas.bin";
    const std::string stored = ReadBytes(layout);
    ASSERT_GT(stored.size(), FAR_AT + 4 + CAMERA_LOOK_BYTES);
    ASSERT_EQ(stored[0], 1) << "one view";
    const TreeSnapshot firstStart(folder.Path() / "nevo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        firstStart.Restore();
        std::string bytes = stored;
        c.damage(bytes);
        std::ofstream(layout, std::ios::binary | std::ios::trunc) << bytes;

        const std::string shotName = std::string("again ") + c.what + ".png";
        const Image shot = RunViewer(folder.Path(), file, shotName);
        const std::string log = ReadBytes(folder.Path() / (shotName + ".log"));
        const std::size_t first = log.find(c.warning);
        ASSERT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(c.warning, first + 1), std::string::npos) << log;
        const Canvas canvas = FindCanvas(shot);
        ASSERT_GT(canvas.right, shot.width / 2) << "no view canvas found";
        const Coverage coverage = Measure(shot, canvas);
        EXPECT_EQ(coverage.edgePixels, 0);
        EXPECT_GT(coverage.share, 0.05) << "the file was not framed";
    }
}

// Data reaching 1e30 from the origin cannot be framed with float view maths: the viewer says so once,
// shows the default view, stores that usable camera, and the next start takes it without complaint.
TEST(ViewerCameras, DataBeyondReachIsReportedAndTheDefaultViewKept) {
    Folder folder("viewer-framing");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path file = folder.Path() / "far.obj";
    WriteCubes(file, {glm::vec3(0.0f)}, 2e30f);
    const fs::path layout = SettingsFolder(folder.Path(), file) / "viewareas.bin";
    for (const char* shotName : {"first.png", "second.png"}) {
        SCOPED_TRACE(shotName);
        const Image shot = RunViewer(folder.Path(), file, shotName);
        EXPECT_GT(shot.width, 0);
        const std::string log = ReadBytes(folder.Path() / (std::string(shotName) + ".log"));
        const std::string warning = "cannot be framed";
        const std::size_t first = log.find(warning);
        ASSERT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << log;
        EXPECT_EQ(log.find("viewareas.bin: view"), std::string::npos) << "the stored view was refused: " << log;

        const std::string bytes = ReadBytes(layout);
        ASSERT_GT(bytes.size(), CAMERA_LOOK_BYTES);
        const glm::vec3 target = ReadVec3(bytes, bytes.size() - POSITION_FROM_END - 12);
        const glm::vec3 eye = ReadVec3(bytes, bytes.size() - POSITION_FROM_END);
        EXPECT_EQ(eye, glm::vec3(2.0f)) << "not the default view";
        EXPECT_EQ(target, glm::vec3(0.0f)) << "not the default view";
    }
}

}  // namespace
