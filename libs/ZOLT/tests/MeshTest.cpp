/*
 * Checks how a mesh holds its points, faces and material through shared pointers: when a part
 * counts as present, who shares it after a copy or a move, and what is destroyed through a base
 * pointer. The copy and move checks start from a helper that sets all three parts. The presence
 * checks build theirs part by part, since they need some left null.
 */
#include <memory>

#include <gtest/gtest.h>

#include "ZOLT/src/Mesh.h"

namespace {

zolt::Mesh MakeMesh(std::uint32_t points, std::uint32_t faces)
{
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.points->Resize(points);
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaceCount(faces);
    mesh.material = std::make_shared<zolt::MaterialModel>();
    return mesh;
}

} // namespace

TEST(MeshTest, PartsCountOnlyWhenSetAndFilled)
{
    struct Case {
        bool points;
        std::uint32_t point_count;
        bool triangulation;
        std::uint32_t face_count;
        bool material;
        bool has_points;
        bool has_faces;
    };
    // A part that is set but empty counts as absent: the second row has 0 points and 0 faces and
    // expects false for both. The last row has 2 faces without points, so neither answer depends
    // on the other.
    const Case cases[] = {
        {false, 0, false, 0, false, false, false}, {true, 0, true, 0, true, false, false},
        {true, 3, true, 1, false, true, true},     {true, 3, false, 0, true, true, false},
        {false, 0, true, 2, false, false, true},
    };
    for (const Case& c : cases) {
        zolt::Mesh mesh;
        if (c.points) {
            mesh.points = std::make_shared<zolt::PointCloud>();
            mesh.points->Resize(c.point_count);
        }
        if (c.triangulation) {
            mesh.triangulation = std::make_shared<zolt::Triangulation>();
            mesh.triangulation->SetFaceCount(c.face_count);
        }
        if (c.material) {
            mesh.material = std::make_shared<zolt::MaterialModel>();
        }
        EXPECT_EQ(c.has_points, mesh.HasPoints());
        EXPECT_EQ(c.has_faces, mesh.HasFaces());
        EXPECT_EQ(c.material, mesh.HasMaterial());
    }
}

TEST(MeshTest, CopiesShareTheirPartsAndMovesEmptyTheSource)
{
    zolt::Mesh first = MakeMesh(3, 1);
    zolt::Mesh copy(first);
    // Changes made through the copy must show in first, which a deep copy would fail: its 3 points
    // become 10 as well.
    copy.points->Resize(10);
    copy.triangulation->SetFaceCount(4);
    copy.material->SetMaterialShininess(7);
    EXPECT_EQ(10u, first.points->GetSize());
    EXPECT_EQ(4u, first.triangulation->GetFaceCount());
    EXPECT_EQ(7u, first.material->GetMaterialShininess());

    zolt::Mesh assigned;
    assigned = first;
    EXPECT_EQ(first.points, assigned.points);
    EXPECT_EQ(first.triangulation, assigned.triangulation);
    EXPECT_EQ(first.material, assigned.material);

    const auto points = first.points;
    zolt::Mesh moved(std::move(first));
    EXPECT_EQ(points, moved.points);
    EXPECT_FALSE(first.points); // NOLINT(bugprone-use-after-move): moved-from parts are empty
    EXPECT_FALSE(first.triangulation);
    EXPECT_FALSE(first.material);

    // Starts with parts of its own, so the assignment has to replace them, not just fill null
    // pointers.
    zolt::Mesh target = MakeMesh(1, 1);
    target = std::move(moved);
    EXPECT_EQ(points, target.points);
    EXPECT_FALSE(moved.points); // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(moved.triangulation);
    EXPECT_FALSE(moved.material);
    EXPECT_EQ(4, points.use_count()); // copy, assigned, target and the local
}

TEST(MeshTest, ExtendedMeshOwnedThroughTheBaseIsDestroyedWhole)
{
    struct TaggedMesh : zolt::Mesh {
        std::shared_ptr<int> tag = std::make_shared<int>(1);
    };
    auto extended = std::make_unique<TaggedMesh>();
    // Watches the tag without owning it; a shared_ptr here would keep it alive past the reset.
    const std::weak_ptr<int> tag = extended->tag;
    // From here the deletion goes through zolt::Mesh, which is defined only if its destructor is
    // virtual.
    std::unique_ptr<zolt::Mesh> base = std::move(extended);
    base.reset();
    EXPECT_TRUE(tag.expired());
}
