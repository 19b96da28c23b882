/*
 * Exercises Scan, a point cloud in which each point owns one pixel of a grid, and its camera. Most
 * grid tests fill a scan, change it by adding, erasing, resizing, copying or cropping, and then
 * check two things. ExpectConsistent compares the grid with the coordinate list, and
 * ExpectPositionsFollowPixels compares the positions with the coordinates, which works because
 * PlacePoint derived each position from its pixel. The resolution has to be set before points are
 * added, since a new scan has no pixels. The camera tests check projection, pose, basis conversion
 * and the view matrix, and the fixture's captured log shows which messages a call produced.
 */
#include <algorithm>
#include <random>
#include <set>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <omp.h>

#include "Utils/tests/LogTestSupport.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/Scan.h"

namespace {

using utils::testing::LogCaptureTest;
using Logged = utils::testing::LoggedMessage;
using zolt::PointCloud;
using zolt::Scan;

// Marks a grid cell without a point and is also what a refused add returns.
constexpr std::uint32_t NONE = Scan::INVALID_INDEX;

// Every point owns the cell of its pixel and no other cell names a point.
void ExpectConsistent(const Scan& scan)
{
    // The sizes must agree before an index from the grid is used in the coordinate list. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(scan.GetCoords().size(), scan.GetSize());
    std::uint32_t occupied = 0;
    for (std::uint32_t y = 0; y < scan.GetHeight(); ++y) {
        for (std::uint32_t x = 0; x < scan.GetWidth(); ++x) {
            const std::uint32_t index = scan.GetPointAt(x, y);
            if (index == NONE) {
                continue;
            }
            ++occupied;
            ASSERT_LT(index, scan.GetSize());
            ASSERT_EQ(scan.GetCoords()[index], glm::uvec2(x, y));
        }
    }
    // Two cells cannot pass with the same index, because a point's coordinates name one pixel. So
    // when the number of occupied cells equals the size, each point has exactly one cell.
    ASSERT_EQ(occupied, scan.GetSize());
}

// Each point's position encodes its pixel: (x, y, -1 - x - y).
void PlacePoint(Scan& scan, std::uint32_t index)
{
    // The point must have been added already, as its pixel is read back from the scan. Pixel (2,
    // 1) gives the position (2, 1, -4); z is at most -1, so the point lies in front of a camera at
    // the origin that looks along -Z.
    const glm::uvec2 pixel = scan.GetCoords()[index];
    scan.GetPositions()[index] = {static_cast<float>(pixel.x), static_cast<float>(pixel.y),
                                  -1.0f - static_cast<float>(pixel.x + pixel.y)};
}

// Fills row by row, so pixel (x, y) gets the index y * width + x: in a scan 4 wide, pixel (1, 2)
// is point 9.
Scan MakeFullScan(std::uint32_t width, std::uint32_t height)
{
    Scan scan;
    scan.SetResolution({width, height});
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            PlacePoint(scan, scan.AddPointAt(x, y));
        }
    }
    return scan;
}

void ExpectPositionsFollowPixels(const Scan& scan)
{
    // An operation that moves coordinates without their positions, or the other way round, shows
    // up here. Exact comparison works because small whole numbers have exact floats.
    for (std::uint32_t i = 0; i < scan.GetSize(); ++i) {
        const glm::uvec2 pixel = scan.GetCoords()[i];
        ASSERT_EQ(scan.GetPositions()[i].x, static_cast<float>(pixel.x));
        ASSERT_EQ(scan.GetPositions()[i].y, static_cast<float>(pixel.y));
    }
}

// Tests compare Logs() with a complete list, so an unexpected extra message fails them too.
class ScanTest : public LogCaptureTest {};

TEST_F(ScanTest, NewScanLooksAlongMinusZInZoltCamera)
{
    Scan scan;
    EXPECT_EQ(scan.GetResolution(), glm::uvec2(0, 0));
    EXPECT_EQ(scan.GetCameraBasisDefinitionId(), "ZOLT Camera");
    EXPECT_TRUE(scan.GetCameraBasisDefinition() == utils::ZOLT_CAMERA_SPACE);
    EXPECT_EQ(scan.GetCameraForward(), glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(scan.GetCameraUp(), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(scan.GetCameraParams().view_matrix, glm::mat4(1.0f));
    EXPECT_EQ(scan.GetCameraPosition(), glm::vec3(0.0f));
    EXPECT_FALSE(scan.GetTimestamp().has_value());
    // A resolution of 0 by 0 has no free pixel, so even (0, 0) is refused.
    EXPECT_EQ(scan.AddPointAt(0, 0), NONE);
    EXPECT_EQ(scan.GetSize(), 0u);
    EXPECT_EQ(Scan::CAMERA_SPACE_FORWARD, glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(Scan::CAMERA_SPACE_RIGHT, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Scan::CAMERA_SPACE_UP, glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST_F(ScanTest, PointsGoOnlyToFreePixelsInsideTheGrid)
{
    Scan scan;
    scan.SetResolution({4, 3});
    struct Case {
        glm::uvec2 pixel;
        std::uint32_t result;
    };
    // The cases share one scan, so their order matters. Pixel (3, 2) is free once and taken the
    // second time; x = 4 and y = 3 lie just outside the 4 by 3 grid. The refused adds use up no
    // index, so (0, 0) becomes point 1.
    const Case cases[] = {{{3, 2}, 0}, {{3, 2}, NONE}, {{4, 0}, NONE}, {{0, 3}, NONE}, {{0, 0}, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(scan.AddPointAt(c.pixel), c.result) << c.pixel.x << ", " << c.pixel.y;
    }
    EXPECT_EQ(scan.GetSize(), 2u);
    EXPECT_EQ(scan.GetPointAt(3, 2), 0u);
    EXPECT_EQ(scan.GetPointAt(glm::uvec2(0, 0)), 1u);
    EXPECT_EQ(scan.GetPointAt(10, 10), NONE);
    EXPECT_FALSE(scan.IsPointAt(10, 10));
    EXPECT_FALSE(scan.IsPointAt(1, 1));
    EXPECT_TRUE(scan.IsPointAt(glm::uvec2(3, 2)));
    ExpectConsistent(scan);
}

TEST_F(ScanTest, AddingOneByOneDoublesTheCapacity)
{
    Scan scan;
    scan.SetResolution({10, 1});
    std::vector<std::uint32_t> capacities;
    for (std::uint32_t x = 0; x < 5; ++x) {
        scan.AddPointAt(x, 0);
        capacities.push_back(scan.GetCapacity());
    }
    // The first capacity is 1 although the grid has 10 pixels, so setting the resolution reserves
    // no room for points.
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{1, 2, 4, 4, 8}));
}

TEST_F(ScanTest, AddPointsAtIsAllOrNothing)
{
    struct Case {
        const char* name;
        std::vector<glm::uvec2> pixels;
        std::uint32_t result;
        std::uint32_t size_after;
    };
    // Pixel (0, 0) is taken before each case, so a batch that succeeds returns 1, the index of its
    // first new point. An empty batch also returns 1 and adds nothing. The refused batches all
    // start with the free pixel (1, 0), which must not stay occupied when a later pixel fails.
    const Case cases[] = {
        {"FreePixels", {{1, 0}, {0, 1}, {2, 2}}, 1, 4},
        {"Empty", {}, 1, 1},
        {"OneTaken", {{1, 0}, {0, 0}}, NONE, 1},
        {"OneOutside", {{1, 0}, {3, 0}}, NONE, 1},
        {"PixelNamedTwice", {{1, 0}, {2, 1}, {1, 0}}, NONE, 1},
    };
    for (const Case& c : cases) {
        Scan scan;
        scan.SetResolution({3, 3});
        scan.AddPointAt(0, 0);
        EXPECT_EQ(scan.AddPointsAt(c.pixels), c.result) << c.name;
        EXPECT_EQ(scan.GetSize(), c.size_after) << c.name;
        ExpectConsistent(scan);
        if (c.result != NONE) {
            for (std::size_t k = 0; k < c.pixels.size(); ++k) {
                // A batch gets consecutive indices in the order of its list, so a caller can find
                // point k of the batch from the returned index alone.
                EXPECT_EQ(scan.GetPointAt(c.pixels[k]), c.result + k) << c.name;
            }
        }
    }
}

TEST_F(ScanTest, ShrinkingTheResolutionErasesPointsOutside)
{
    // Of the 12 points, those with x of 2 or 3 fall outside the new width, which leaves 2 * 3 = 6.
    Scan scan = MakeFullScan(4, 3);
    scan.SetResolution({2, 3});
    EXPECT_EQ(scan.GetResolution(), glm::uvec2(2, 3));
    EXPECT_EQ(scan.GetSize(), 6u);
    ExpectConsistent(scan);
    ExpectPositionsFollowPixels(scan);
    EXPECT_TRUE(Logs().empty());

    // Growing keeps every point and index.
    const std::vector<glm::uvec2> before = scan.GetCoords();
    scan.SetResolution({5, 5});
    EXPECT_EQ(scan.GetCoords(), before);
    ExpectConsistent(scan);
}

TEST_F(ScanTest, ShrinkingWithNothingOutsideWarnsOnceAndResizes)
{
    Scan scan;
    scan.SetResolution({4, 3});
    scan.AddPointAt(0, 0);
    scan.SetResolution({2, 2});
    EXPECT_EQ(scan.GetResolution(), glm::uvec2(2, 2));
    EXPECT_EQ(scan.GetSize(), 1u);
    // The only point, at (0, 0), lies inside the new grid, so the erase step gets an empty list
    // and warns. The resize must take effect all the same.
    const std::vector<Logged> expected = {
        {ulog::Type::Warning, "No indices for erase were specified.", "zolt::PointCloud::Erase"}};
    EXPECT_EQ(Logs(), expected);
}

TEST_F(ScanTest, EraseMovesLastPointIntoTheHole)
{
    Scan scan;
    scan.SetResolution({3, 1});
    // The points are added out of pixel order, so an index mistaken for a pixel position would
    // show.
    const glm::uvec2 p0(2, 0), p1(0, 0), p2(1, 0);
    scan.AddPointsAt({p0, p1, p2});
    for (std::uint32_t i = 0; i < 3; ++i) {
        PlacePoint(scan, i);
    }
    // Point 2 at p2 is the last one and moves into slot 0, while p1 keeps index 1. Its grid cell,
    // coordinates and position all have to move together; indices held from before the erase may
    // now name another point.
    EXPECT_TRUE(scan.Erase(std::vector<std::uint32_t>{0}));
    EXPECT_EQ(scan.GetSize(), 2u);
    EXPECT_EQ(scan.GetPointAt(p2), 0u);
    EXPECT_EQ(scan.GetPointAt(p1), 1u);
    EXPECT_EQ(scan.GetPointAt(p0), NONE);
    EXPECT_EQ(scan.GetCoords(), (std::vector<glm::uvec2>{p2, p1}));
    EXPECT_EQ(scan.GetCapacity(), 2u);
    ExpectPositionsFollowPixels(scan);
}

// The grid rebuild runs in parallel; it must match the serial model on every random erase.
TEST_F(ScanTest, RandomErasesKeepGridCoordinatesAndPointsTogether)
{
    const int threads_before = omp_get_max_threads();
    // Asks for four threads whatever the machine's default is; the former count is put back at the
    // end for the tests that follow.
    omp_set_num_threads(4);
    // The fixed seed makes each run draw the same numbers, so a failing trial can be repeated.
    std::mt19937 random(99);
    for (int trial = 0; trial < 60; ++trial) {
        const std::uint32_t width = 1 + random() % 40;
        const std::uint32_t height = 1 + random() % 30;
        Scan scan;
        scan.SetResolution({width, height});
        scan.AddNormals();
        // A random subset of pixels in random order.
        std::vector<glm::uvec2> pixels;
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                if (random() % 3 != 0) {
                    pixels.emplace_back(x, y);
                }
            }
        }
        std::shuffle(pixels.begin(), pixels.end(), random);
        if (pixels.empty()) {
            continue;
        }
        // The batch starts at index 0, so point i lies at pixels[i]. The list of expected
        // survivors below relies on that.
        ASSERT_EQ(scan.AddPointsAt(pixels), 0u);
        for (std::uint32_t i = 0; i < scan.GetSize(); ++i) {
            PlacePoint(scan, i);
        }
        std::set<std::pair<std::uint32_t, std::uint32_t>> expected;
        std::vector<std::uint32_t> indices;
        for (std::uint32_t i = 0; i < scan.GetSize(); ++i) {
            if (random() % 4 == 0) {
                indices.push_back(i);
            } else {
                expected.insert({pixels[i].x, pixels[i].y});
            }
        }
        // Erasing nothing is a case of its own that logs a warning, so such a trial is skipped.
        if (indices.empty()) {
            continue;
        }
        // The erase goes through the base type, as in code that knows only point clouds, and the
        // grid still has to follow.
        PointCloud& cloud = scan;
        // Odd trials erase by index and even ones by predicate, where true means erase. The
        // predicate recovers the pixel from the position written by PlacePoint, so both ways must
        // remove the same points.
        ASSERT_TRUE(trial % 2 ? cloud.Erase(indices) : cloud.Erase([&expected](const glm::vec3& p, const glm::vec3&) {
            return !expected.count({static_cast<std::uint32_t>(p.x), static_cast<std::uint32_t>(p.y)});
        }));
        ExpectConsistent(scan);
        ExpectPositionsFollowPixels(scan);
        // Compared as sets, because erasing changes the order of the points that remain.
        std::set<std::pair<std::uint32_t, std::uint32_t>> survivors;
        for (const glm::uvec2& pixel : scan.GetCoords()) {
            survivors.insert({pixel.x, pixel.y});
        }
        ASSERT_EQ(survivors, expected);
    }
    omp_set_num_threads(threads_before);
}

TEST_F(ScanTest, ResizeAndAppendThroughCloudReferenceAreRefused)
{
    Scan scan = MakeFullScan(2, 2);
    PointCloud& cloud = scan;
    PointCloud other;
    other.Resize(3);
    // Points that came in by count or from another cloud would have no pixel, which would break
    // the rule of one cell per point. Both calls are refused and leave the scan as it was.
    EXPECT_FALSE(cloud.Resize(10));
    EXPECT_FALSE(cloud.Append(other));
    EXPECT_EQ(scan.GetSize(), 4u);
    EXPECT_EQ(scan.GetResolution(), glm::uvec2(2, 2));
    ExpectConsistent(scan);
    const std::vector<Logged> expected = {
        {ulog::Type::Error, "Point cloud of type 'Scan' can not use interface function Resize.", "zolt::Scan::Resize"},
        {ulog::Type::Error, "Point cloud of type Scan can not use interface method Append.", "zolt::Scan::Append"},
    };
    EXPECT_EQ(Logs(), expected);
}

TEST_F(ScanTest, ClearDropsPointsAndGridButKeepsCamera)
{
    Scan scan = MakeFullScan(3, 2);
    scan.SetCameraPosition({1.0f, 2.0f, 3.0f});
    scan.SetTimestamp(12.5);
    scan.Clear();
    EXPECT_EQ(scan.GetSize(), 0u);
    EXPECT_EQ(scan.GetResolution(), glm::uvec2(0, 0));
    EXPECT_TRUE(scan.GetCoords().empty());
    EXPECT_EQ(scan.GetCameraPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    // The timestamp outlives Clear along with the camera position, so a scan that is reused must
    // be given a new one.
    EXPECT_EQ(scan.GetTimestamp(), 12.5);
}

TEST_F(ScanTest, CameraUvProjectsWithDistortion)
{
    zolt::ScanCameraParams params;
    params.fx = 100.0f;
    params.fy = 100.0f;
    params.cx = 50.0f;
    params.cy = 40.0f;
    struct Case {
        glm::vec3 point;
        float k1;
        float p1;
        bool ok;
        glm::vec2 uv;
    };
    // Without distortion u is fx * x / -z + cx + 0.5 and v is cy + 0.5 - fy * y / -z, as v grows
    // downwards. The point (1, 0, -2) gives u = 50 + 50 + 0.5 = 100.5, and (0, 1, -2) gives v =
    // 40.5 - 50 = -9.5, so a result outside the image still counts as success. The point with z =
    // 0 cannot be divided and is refused.
    const Case cases[] = {
        {{0.0f, 0.0f, -1.0f}, 0.0f, 0.0f, true, {50.5f, 40.5f}},
        {{1.0f, 0.0f, -2.0f}, 0.0f, 0.0f, true, {100.5f, 40.5f}},
        {{0.0f, 1.0f, -2.0f}, 0.0f, 0.0f, true, {50.5f, -9.5f}},
        {{1.0f, 1.0f, 0.0f}, 0.0f, 0.0f, false, {-7.0f, -7.0f}},
        // a = 0.5, b = 0: radial 1 + 0.1 * 0.25; tangential p1 adds p1 * r2 to y.
        {{1.0f, 0.0f, -2.0f}, 0.1f, 0.0f, true, {50.0f + 0.5f * 1.025f * 100.0f + 0.5f, 40.5f}},
        {{1.0f, 0.0f, -2.0f}, 0.0f, 0.2f, true, {100.5f, 0.2f * 0.25f * 100.0f + 40.5f}},
    };
    for (const Case& c : cases) {
        params.k1 = c.k1;
        params.p1 = c.p1;
        // A value no successful case yields, so the refused case shows that the output is left
        // untouched.
        glm::vec2 uv(-7.0f);
        EXPECT_EQ(Scan::GetCameraUV(c.point, params, uv), c.ok);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(uv.y, c.uv.y, 1e-4f);
    }
}

TEST_F(ScanTest, ViewMatrixFollowsCameraPose)
{
    Scan scan;
    scan.SetCameraPosition({0.0f, 0.0f, 5.0f});
    zolt::ScanCameraParams params;
    // The view matrix passed in is replaced by the one derived from the camera pose. Had it been
    // kept, the origin would have stayed at zero and not moved to z = -5.
    params.view_matrix = glm::mat4(3.0f);
    scan.SetCameraParams(params);
    const glm::vec4 origin = scan.GetCameraParams().view_matrix * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(glm::vec3(origin), glm::vec3(0.0f, 0.0f, -5.0f));
}

TEST_F(ScanTest, TransformMovesCameraAndKeepsUnitAxes)
{
    struct Case {
        const char* name;
        glm::mat4 m;
        glm::vec3 position;
        glm::vec3 forward;
    };
    const glm::vec3 start(1.0f, 1.0f, 1.0f);
    // The quarter turn takes (x, y, z) to (z, y, -x), so the position (1, 1, 1) becomes (1, 1, -1)
    // and the forward axis (0, 0, -1) becomes (-1, 0, 0). The scale doubles the position but must
    // leave the axes at length one.
    const Case cases[] = {
        {"Translation", glm::translate(glm::mat4(1.0f), {1.0f, 2.0f, 3.0f}), {2.0f, 3.0f, 4.0f}, {0.0f, 0.0f, -1.0f}},
        {"UniformScale", glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), {2.0f, 2.0f, 2.0f}, {0.0f, 0.0f, -1.0f}},
        {"QuarterTurnAboutY", glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), {0.0f, 1.0f, 0.0f}),
         {1.0f, 1.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Scan scan = MakeFullScan(2, 1);
        scan.SetCameraPosition(start);
        scan.SetSpace(utils::ZOLT_CAMERA_SPACE);
        scan.Transform(c.m, std::nullopt);
        const glm::vec3 position = scan.GetCameraPosition();
        const glm::vec3 forward = scan.GetCameraForward();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(position[k], c.position[k], 1e-5f) << c.name;
            EXPECT_NEAR(forward[k], c.forward[k], 1e-5f) << c.name;
            EXPECT_NEAR(glm::length(scan.GetCameraBasis(scan.GetCameraBasisDefinition())[k]), 1.0f, 1e-6f) << c.name;
        }
        // The space set above is gone after a transform given std::nullopt, while the definition
        // of the camera basis stays.
        EXPECT_FALSE(scan.HasSpace()) << c.name;
        EXPECT_EQ(scan.GetCameraBasisDefinitionId(), "ZOLT Camera") << c.name;
        // The view matrix still takes the camera position to the camera-space origin.
        const glm::vec4 eye = scan.GetCameraParams().view_matrix * glm::vec4(position, 1.0f);
        EXPECT_NEAR(glm::length(glm::vec3(eye)), 0.0f, 1e-5f) << c.name;
        // Point 1 is pixel (1, 0), which PlacePoint put at (1, 0, -2). Unlike the axes, points
        // take the whole matrix, scale included.
        const glm::vec3 moved = glm::vec3(c.m * glm::vec4(1.0f, 0.0f, -2.0f, 1.0f));
        EXPECT_NEAR(glm::distance(scan.GetPositions()[1], moved), 0.0f, 1e-5f) << c.name;
    }
}

TEST_F(ScanTest, CameraBasisIsExpressedInAnyDefinition)
{
    Scan scan;
    // In the device convention the camera looks along +Z with -Y up.
    scan.SetCameraBasis(glm::mat3(1.0f), utils::MEVTA_CAMERA_SPACE);
    EXPECT_EQ(scan.GetCameraBasisDefinitionId(), "Mevta Camera");
    EXPECT_EQ(scan.GetCameraForward(), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(scan.GetCameraUp(), glm::vec3(-0.0f, -1.0f, -0.0f));
    const glm::mat4 view_before = scan.GetCameraParams().view_matrix;

    // The directions stay the same and only their columns change: in the ZOLT definition the third
    // column points backwards, so looking along +Z is stored as (0, 0, -1), and up along -Y as (0,
    // -1, 0).
    const glm::mat3 in_zolt = scan.GetCameraBasis(utils::ZOLT_CAMERA_SPACE);
    EXPECT_EQ(in_zolt, glm::mat3(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f)));
    // Changes how the basis is stored, not where the camera looks, so forward, up and the view
    // matrix must come out as before.
    scan.ChangeCameraBasisDefinition(utils::ZOLT_CAMERA_SPACE);
    EXPECT_EQ(scan.GetCameraBasis(utils::ZOLT_CAMERA_SPACE), in_zolt);
    EXPECT_EQ(scan.GetCameraBasisDefinitionId(), "ZOLT Camera");
    EXPECT_EQ(scan.GetCameraForward(), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(scan.GetCameraUp(), glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(scan.GetCameraParams().view_matrix, view_before);

    utils::BasisDefinition broken;
    // A direction value of 9 gives a zero forward vector, which callers must not normalise.
    broken.forward = static_cast<utils::AxisDirection>(9);
    scan.SetCameraBasis(glm::mat3(1.0f), broken);
    EXPECT_EQ(scan.GetCameraForward(), glm::vec3(0.0f));
}

TEST_F(ScanTest, ClonePropertiesOfTakesLayoutAndCameraButNoPoints)
{
    Scan other = MakeFullScan(3, 2);
    other.AddColors();
    other.SetSpace(utils::MEVTA_CAMERA_SPACE);
    other.SetCameraBasis(glm::mat3(1.0f), utils::MEVTA_CAMERA_SPACE);
    other.SetCameraPosition({4.0f, 5.0f, 6.0f});
    zolt::ScanCameraParams params;
    params.fx = 7.0f;
    other.SetCameraParams(params);
    other.SetTimestamp(3.0);

    Scan scan;
    scan.ClonePropertiesOf(other);
    EXPECT_EQ(scan.GetSize(), 0u);
    EXPECT_EQ(scan.GetResolution(), glm::uvec2(3, 2));
    EXPECT_TRUE(scan.HasColors());
    EXPECT_EQ(scan.GetSpaceId(), "Mevta Camera");
    EXPECT_EQ(scan.GetCameraBasisDefinitionId(), "Mevta Camera");
    EXPECT_EQ(scan.GetCameraForward(), other.GetCameraForward());
    EXPECT_EQ(scan.GetCameraPosition(), glm::vec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(scan.GetCameraParams().fx, 7.0f);
    EXPECT_EQ(scan.GetCameraParams().view_matrix, other.GetCameraParams().view_matrix);
    // The timestamp is the one property set on the other scan that is not taken over.
    EXPECT_FALSE(scan.GetTimestamp().has_value());
}

TEST_F(ScanTest, DepthAndIndexMapsAreIndexedXThenY)
{
    Scan scan;
    scan.SetResolution({3, 2});
    scan.SetCameraPosition({0.0f, 0.0f, 0.0f});
    const std::uint32_t index = scan.AddPointAt(1, 0);
    // A 3-4-5 triangle tells distance from depth along the axis: from the origin the map must hold
    // 5, where -z alone would give 4.
    scan.GetPositions()[index] = {3.0f, 0.0f, -4.0f};

    const auto depth = Scan::ComputeDepthMap(scan);
    // The grid is not square, so a map indexed y first would have the wrong outer size. Pixels
    // without a point hold 0 in the depth map and the invalid index in the index map.
    ASSERT_EQ(depth.size(), 3u);
    const auto index_map = Scan::ComputeIndexMap(scan);
    ASSERT_EQ(index_map.size(), 3u);
    for (std::uint32_t x = 0; x < 3; ++x) {
        ASSERT_EQ(depth[x].size(), 2u);
        ASSERT_EQ(index_map[x].size(), 2u);
        for (std::uint32_t y = 0; y < 2; ++y) {
            const bool point = x == 1 && y == 0;
            EXPECT_EQ(depth[x][y], point ? 5.0f : 0.0f);
            EXPECT_EQ(index_map[x][y], point ? 0u : NONE);
        }
    }
    // With the viewpoint moved to (3, 0, 0) only the z difference of 4 remains.
    EXPECT_EQ(Scan::ComputeDepthMap(scan, {3.0f, 0.0f, 0.0f})[1][0], 4.0f);
}

TEST_F(ScanTest, CopiesAndMovesCarryGridAndCamera)
{
    Scan source = MakeFullScan(3, 2);
    source.SetCameraPosition({1.0f, 0.0f, 0.0f});
    source.SetTimestamp(2.0);

    Scan copy(source);
    Scan assigned;
    assigned = source;
    for (Scan* scan : {&copy, &assigned}) {
        EXPECT_EQ(scan->GetCoords(), source.GetCoords());
        EXPECT_EQ(scan->GetCameraPosition(), glm::vec3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(scan->GetTimestamp(), 2.0);
        ExpectConsistent(*scan);
        ExpectPositionsFollowPixels(*scan);
    }
    // The copy must own its grid and points; erasing from it may not reach the source.
    copy.Erase(std::vector<std::uint32_t>{0});
    EXPECT_EQ(source.GetSize(), 6u);
    ExpectConsistent(source);

    // Assigning a scan to itself, by copy and by move, has to leave it whole. An assignment that
    // cleared its target first would lose all six points.
    Scan& alias = source;
    source = alias;
    source = std::move(alias);
    EXPECT_EQ(source.GetSize(), 6u);
    ExpectConsistent(source);
    ExpectPositionsFollowPixels(source);

    Scan moved(std::move(source));
    EXPECT_EQ(moved.GetSize(), 6u);
    ExpectConsistent(moved);
    // The target already holds a point and a 1 by 1 grid, which the move must replace and not
    // merge.
    Scan target = MakeFullScan(1, 1);
    target = std::move(moved);
    EXPECT_EQ(target.GetSize(), 6u);
    EXPECT_EQ(target.GetTimestamp(), 2.0);
    ExpectConsistent(target);
    ExpectPositionsFollowPixels(target);
}

TEST_F(ScanTest, CroppingThroughCloudFunctionKeepsTheGrid)
{
    Scan scan = MakeFullScan(4, 4);
    // The box keeps x from 0 to 1 and y from 0 to 2 with its borders included, so 2 * 3 = 6 of the
    // 16 points stay. The z values run from -1 to -7 and all lie inside.
    zolt::ErasePointsOutsideAabb(geom::TAabb<3, float>({0.0f, 0.0f, -100.0f}, {1.0f, 2.0f, 0.0f}), scan);
    EXPECT_EQ(scan.GetSize(), 6u);
    ExpectConsistent(scan);
    ExpectPositionsFollowPixels(scan);
    const std::vector<Logged> expected = {{ulog::Type::Info, "The AABB cropping removed 10 of 16 (62.500000%) points.",
                                           "zolt::ErasePointsOutsideAabb"}};
    EXPECT_EQ(Logs(), expected);
}

}  // namespace
