/*
 * Checks that the flat indices and the faces are two views of the same data, in counts, order and
 * writes.
 */
#include <gtest/gtest.h>

#include "ZOLT/src/Triangulation.h"

TEST(TriangulationTest, CountsResizeInWholeFaces)
{
    struct Case {
        std::uint32_t index_count;
        std::uint32_t faces;
    };
    // Indices short of a whole face are dropped: 7 gives 7 / 3 = 2 faces and reads back as 6
    // indices.
    const Case cases[] = {{0, 0}, {2, 0}, {3, 1}, {7, 2}, {9, 3}};
    for (const Case& c : cases) {
        zolt::Triangulation triangulation;
        triangulation.SetIndexCount(c.index_count);
        EXPECT_EQ(c.faces, triangulation.GetFaceCount()) << c.index_count;
        EXPECT_EQ(3 * c.faces, triangulation.GetIndexCount()) << c.index_count;
    }

    zolt::Triangulation triangulation;
    triangulation.SetFaces({{1, 2, 3}});
    // Growing keeps the face already set and zeroes the two added.
    triangulation.SetFaceCount(3);
    EXPECT_EQ(glm::uvec3(1, 2, 3), triangulation.GetFaces()[0]);
    EXPECT_EQ(glm::uvec3(0, 0, 0), triangulation.GetFaces()[1]);
    EXPECT_EQ(glm::uvec3(0, 0, 0), triangulation.GetFaces()[2]);
}

TEST(TriangulationTest, IndicesAreTheFacesFlattened)
{
    zolt::Triangulation triangulation;
    triangulation.SetFaces({{0, 1, 2}, {2, 1, 3}});
    const zolt::Triangulation& constant = triangulation;
    const std::uint32_t* indices = constant.GetIndices();
    const std::uint32_t expected[] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i], indices[i]) << i;
    }
    // Flat index 4 is face 4 / 3 = 1, component 4 % 3 = 1, so that face's y turns from 1 to 9.
    triangulation.GetIndices()[4] = 9;
    EXPECT_EQ(glm::uvec3(2, 9, 3), triangulation.GetFaces()[1]);

    // A copy holds its own faces, so writing to it leaves the source's 0 in place.
    zolt::Triangulation copy = triangulation;
    copy.GetFaces()[0].x = 5;
    EXPECT_EQ(0u, triangulation.GetFaces()[0].x);
}
