/*
 * Checks how a scan accumulates transforms and undoes them: reverting restores the starting
 * placement, resetting makes the current placement the new start, copies and moves carry the
 * accumulated matrix along, and a product without an inverse is refused with a logged error. The
 * tests share a fixture with a scan of two points and a camera, placed before any transform is
 * applied.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "Utils/tests/LogTestSupport.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/DynamicScan.h"

namespace {

using utils::testing::LogCaptureTest;
using Logged = utils::testing::LoggedMessage;
using zolt::DynamicScan;

class DynamicScanTest : public LogCaptureTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first. Points are added before their positions are written, since
        // indices 0 and 1 must exist by then.
        LogCaptureTest::SetUp();
        scan_.SetResolution({2, 1});
        scan_.AddPointsAt({{0, 0}, {1, 0}});
        scan_.GetPositions()[0] = {1.0f, 2.0f, 3.0f};
        scan_.GetPositions()[1] = {-4.0f, 0.5f, 2.0f};
        scan_.SetCameraPosition({0.5f, 0.0f, 1.0f});
        scan_.SetSpace(utils::ZOLT_MARKER_SPACE);
    }

    // Distances are allowed 1e-5 because undoing a matrix in floats is not exact. SetUp sets no
    // camera direction, so the expected (0, 0, -1) is the one a scan begins with.
    void ExpectAtStart(const DynamicScan& scan) const
    {
        const glm::vec3 start[] = {{1.0f, 2.0f, 3.0f}, {-4.0f, 0.5f, 2.0f}};
        for (int i = 0; i < 2; ++i) {
            EXPECT_LT(glm::distance(scan.GetPositions()[i], start[i]), 1e-5f) << i;
        }
        EXPECT_LT(glm::distance(scan.GetCameraPosition(), glm::vec3(0.5f, 0.0f, 1.0f)), 1e-5f);
        EXPECT_LT(glm::distance(scan.GetCameraForward(), glm::vec3(0.0f, 0.0f, -1.0f)), 1e-5f);
    }

    DynamicScan scan_;
};

TEST_F(DynamicScanTest, RevertUndoesTheAccumulatedTransformAndKeepsTheSpace)
{
    const glm::mat4 translation = glm::translate(glm::mat4(1.0f), {1.0f, 0.0f, 0.0f});
    const glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), {0.0f, 0.0f, 1.0f});
    scan_.Transform(translation, utils::ZOLT_MARKER_SPACE);
    scan_.Transform(rotation, utils::MEVTA_MARKER_SPACE);
    // Later transforms multiply from the left. The first point (1, 2, 3) moves to (2, 2, 3) and
    // then turns to (-2, 2, 3); in the opposite order it would end at (-1, 1, 3).
    EXPECT_EQ(scan_.GetCurrentTransform(), rotation * translation);
    EXPECT_EQ(scan_.GetSpaceId(), "Mevta Marker");

    scan_.RevertTransformations();
    ExpectAtStart(scan_);
    EXPECT_EQ(scan_.GetCurrentTransform(), glm::mat4(1.0f));
    // Moving the points back does not relabel their coordinates.
    EXPECT_EQ(scan_.GetSpaceId(), "Mevta Marker");
    EXPECT_TRUE(Logs().empty());
}

TEST_F(DynamicScanTest, ResetMakesCurrentPlacementTheOrigin)
{
    scan_.Transform(glm::translate(glm::mat4(1.0f), {0.0f, 3.0f, 0.0f}), std::nullopt);
    // Resetting clears the matrix but leaves the points, so the revert has nothing to undo and y
    // stays at 2 + 3 = 5.
    scan_.ResetTransform();
    EXPECT_EQ(scan_.GetCurrentTransform(), glm::mat4(1.0f));
    scan_.RevertTransformations();
    EXPECT_EQ(scan_.GetPositions()[0], glm::vec3(1.0f, 5.0f, 3.0f));
}

TEST_F(DynamicScanTest, CopiesAndMovesCarryTheCurrentTransform)
{
    const glm::mat4 m = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    scan_.Transform(m, std::nullopt);
    DynamicScan copy(scan_);
    DynamicScan assigned;
    assigned = scan_;
    DynamicScan& alias = assigned;
    // Self-assignment through a reference, which must keep both the points and the transform.
    assigned = alias;
    for (DynamicScan* scan : {&copy, &assigned}) {
        EXPECT_EQ(scan->GetCurrentTransform(), m);
        EXPECT_EQ(scan->GetSize(), 2u);
        scan->RevertTransformations();
        ExpectAtStart(*scan);
    }
    // The copies have been reverted by now, yet the source still holds its own matrix, so they
    // share no transform state.
    DynamicScan moved(std::move(scan_));
    EXPECT_EQ(moved.GetCurrentTransform(), m);
    DynamicScan target;
    target = std::move(moved);
    EXPECT_EQ(target.GetCurrentTransform(), m);
    EXPECT_EQ(target.GetPointAt(1, 0), 1u);
}

TEST_F(DynamicScanTest, SingularTransformIsNotReverted)
{
    // Scaling y by 0 flattens both points to y = 0, so their former heights of 2 and 0.5 cannot be
    // computed back. The revert must leave the positions alone and log exactly one error.
    scan_.Transform(glm::scale(glm::mat4(1.0f), {1.0f, 0.0f, 1.0f}), std::nullopt);
    const glm::vec3 flattened = scan_.GetPositions()[0];
    scan_.RevertTransformations();
    EXPECT_EQ(scan_.GetPositions()[0], flattened);
    const std::vector<Logged> expected = {
        {ulog::Type::Error, "Can not revert the transformations of the scan. Their product has no inverse.",
         "zolt::DynamicScan::RevertTransformations"}};
    EXPECT_EQ(Logs(), expected);
}

}  // namespace
