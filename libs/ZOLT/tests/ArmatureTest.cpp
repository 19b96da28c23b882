/*
 * Tests how an armature keeps its bones, mesh and skin data together through conversion, copying
 * and moving. A fixture builds a fresh armature and mesh before each test, and the tests hand the
 * mesh over with SetMesh when they need it. The mesh holds its points and triangulation by shared
 * pointer, so pointer equality shows sharing, while bones are compared by address to show that
 * they were cloned.
 */
#include <cfloat>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "ZOLT/src/Armature.h"

namespace {

using zolt::Armature;
using zolt::VertexSkinData;

// Six root bones b0 .. b5 (ids 0 .. 5) and a mesh of four vertices.
class ArmatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 6; ++i) armature_.AddBoneToRoot("b" + std::to_string(i), glm::vec3(float(i), 1.0f, 0.0f));
        mesh_.points = std::make_shared<zolt::PointCloud>();
        mesh_.points->Resize(4);
        mesh_.triangulation = std::make_shared<zolt::Triangulation>();
    }

    static VertexSkinData Skin(glm::ivec4 ids, glm::vec4 weights) {
        VertexSkinData skin;
        skin.bone_ids = ids;
        skin.weights = weights;
        return skin;
    }

    Armature armature_;
    zolt::Mesh mesh_;
};

TEST_F(ArmatureTest, DefaultsAreEmpty) {
    // An unused slot holds -1 because 0 is a real bone id, that of b0 in this fixture.
    const VertexSkinData skin;
    EXPECT_EQ(skin.bone_ids, glm::ivec4(-1, -1, -1, -1));
    EXPECT_EQ(skin.weights, glm::vec4(0.0f));
    const Armature empty;
    EXPECT_EQ(empty.GetBoneCount(), 0u);
    // The mesh pointer must be asserted, not just expected, since the next lines dereference it.
    // An empty armature still has a mesh object; only its parts are null.
    ASSERT_NE(empty.GetMesh(), nullptr);
    EXPECT_EQ(empty.GetMesh()->points, nullptr);
    EXPECT_EQ(empty.GetMesh()->triangulation, nullptr);
    EXPECT_EQ(empty.GetMesh()->material, nullptr);
    ASSERT_NE(empty.GetSkinningData(), nullptr);
    EXPECT_TRUE(empty.GetSkinningData()->empty());
}

TEST_F(ArmatureTest, ConvertsNodeIdsAndClearsWhatCannotBeConverted) {
    // Node 5 -> bone b2, node 1 -> b4, node 3 -> no bone object. Every id stays below the bone count (6),
    // as SetMesh asks.
    const std::unordered_map<int, zolt::Bone*> node_to_bone = {
        {5, armature_.GetBone("b2")}, {1, armature_.GetBone("b4")}, {3, nullptr}, {-1, armature_.GetBone("b1")}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int node_id;
        float weight;
        int bone_id;  // -1: cleared to (-1, 0)
    };
    // The two light weights bracket the cut-off: FLT_EPSILON itself is kept and 1e-9 is dropped.
    // NaN needs its own case because every ordered comparison with it is false, so a plain "too
    // small" test would let it through. Node -1 is in the map on purpose, so it can only be
    // cleared for its sign.
    const Case cases[] = {
        {5, 0.5f, 2},
        {1, 1.0f, 4},
        {5, FLT_EPSILON, 2},
        {5, 1e-9f, -1},  // too light, though mapped
        {5, nan, -1},
        {2, 0.5f, -1},   // not in the map
        {3, 0.5f, -1},   // mapped to no bone
        {-1, 0.5f, -1},  // negative ids are never nodes
    };
    std::vector<VertexSkinData> skin;
    for (const Case& c : cases) {
        // The case's influence in slot 2, an unmapped node in slots 0, 1 and 3.
        skin.push_back(Skin({2, 2, c.node_id, 2}, {0.1f, 0.2f, c.weight, 0.3f}));
    }
    armature_.SetMesh(mesh_, skin);
    armature_.ConvertSkinDataFromNodeToBoneIds(node_to_bone);

    const std::vector<VertexSkinData>& converted = *armature_.GetSkinningData();
    ASSERT_EQ(converted.size(), std::size(cases));
    for (std::size_t i = 0; i < converted.size(); ++i) {
        const Case& c = cases[i];
        // Surviving weights are not rescaled: the first case goes in as (0.1, 0.2, 0.5, 0.3) and
        // comes out as (0, 0, 0.5, 0), with b2 still in slot 2.
        const float weight = c.bone_id < 0 ? 0.0f : c.weight;
        EXPECT_EQ(converted[i].bone_ids, glm::ivec4(-1, -1, c.bone_id, -1)) << "node " << c.node_id << " case " << i;
        EXPECT_EQ(converted[i].weights, glm::vec4(0.0f, 0.0f, weight, 0.0f)) << "node " << c.node_id << " case " << i;
    }
}

TEST_F(ArmatureTest, SharesMeshPartsAndClonesBones) {
    const std::vector<VertexSkinData> skin(4, Skin({0, 1, -1, -1}, {0.75f, 0.25f, 0.0f, 0.0f}));
    armature_.SetMesh(mesh_, skin);
    // Resizing through the fixture's own pointer after SetMesh shows up in the armature only if
    // both hold the same point cloud.
    mesh_.points->Resize(9);
    EXPECT_EQ(armature_.GetMesh()->points->GetSize(), 9u);

    const Armature copy(armature_);
    Armature assigned;
    // Assigning to an existing object runs the assignment operator; an initialiser on the
    // declaration would run the copy constructor again.
    assigned = armature_;
    const Armature* const copies[] = {&copy, &assigned};
    for (const Armature* other : copies) {
        ASSERT_EQ(other->GetBoneCount(), 6u);
        for (std::uint32_t id = 0; id < 6; ++id) {
            EXPECT_NE(other->GetBone(id), armature_.GetBone(id));
            EXPECT_EQ(other->GetBone(id)->GetName(), armature_.GetBone(id)->GetName());
            EXPECT_EQ(other->GetBone(id)->GetTail(), armature_.GetBone(id)->GetTail());
        }
        EXPECT_EQ(other->GetMesh()->points, mesh_.points);
        EXPECT_EQ(other->GetMesh()->triangulation, mesh_.triangulation);
        ASSERT_EQ(other->GetSkinningData()->size(), 4u);
        EXPECT_EQ(other->GetSkinningData()->at(3).weights, skin[3].weights);
    }
}

TEST_F(ArmatureTest, MovingClonesTheSkeletonAndMovesMeshAndSkin) {
    armature_.SetMesh(mesh_, std::vector<VertexSkinData>(4));
    // Moving from a copy leaves armature_ whole for the second move below.
    Armature source(armature_);

    const Armature moved(std::move(source));
    Armature assigned;
    assigned = Armature(armature_);
    const Armature* const targets[] = {&moved, &assigned};
    for (const Armature* other : targets) {
        EXPECT_EQ(other->GetBoneCount(), 6u);
        EXPECT_EQ(other->GetMesh()->points, mesh_.points);
        EXPECT_EQ(other->GetSkinningData()->size(), 4u);
    }
    // The skeleton part of a moved-from armature is intact; its mesh and skin have gone.
    EXPECT_EQ(source.GetBoneCount(), 6u);
    // Differing addresses show that the bones were cloned, not handed over, which is why the
    // source still counts six.
    EXPECT_NE(moved.GetBone(0u), source.GetBone(0u));
    EXPECT_EQ(source.GetMesh()->points, nullptr);
    EXPECT_TRUE(source.GetSkinningData()->empty());
}

}  // namespace
