#pragma once
// Compares skeletons bone for bone, every value bit for bit: what an import record hands out against what
// the import in process built, and a skeleton built at once against one built bone by bone.

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ZOLT/src/Skeleton.h"

namespace skeleton_test {

template <typename T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

inline void ExpectSameTransform(const zolt::Transform& a, const zolt::Transform& b)
{
    EXPECT_TRUE(SameBits(a.GetPosition(), b.GetPosition()));
    EXPECT_TRUE(SameBits(a.GetRotation(), b.GetRotation()));
    EXPECT_TRUE(SameBits(a.GetScaling(), b.GetScaling()));
    EXPECT_TRUE(SameBits(a.GetMat4(), b.GetMat4()));
}

// The root, then each bone's name, parent, children in order, transform, caches and radii.
inline void ExpectSameBones(const zolt::Skeleton& a, const zolt::Skeleton& b)
{
    ExpectSameTransform(a.root_transform_, b.root_transform_);
    ASSERT_EQ(a.GetBoneCount(), b.GetBoneCount());
    const auto roots_a = a.GetRootBones();
    const auto roots_b = b.GetRootBones();
    ASSERT_EQ(roots_a.size(), roots_b.size());
    for (std::size_t i = 0; i < roots_a.size(); ++i) EXPECT_EQ(roots_a[i]->GetId(), roots_b[i]->GetId());
    for (std::uint32_t id = 0; id < a.GetBoneCount(); ++id) {
        const zolt::Bone& x = *a.GetBone(id);
        const zolt::Bone& y = *b.GetBone(id);
        SCOPED_TRACE(x.GetName());
        EXPECT_EQ(x.GetName(), y.GetName());
        EXPECT_EQ(x.GetParent() != nullptr ? x.GetParent()->GetId() : -1u,
                  y.GetParent() != nullptr ? y.GetParent()->GetId() : -1u);
        std::vector<std::uint32_t> children_x, children_y;
        for (const zolt::Bone* child : x.GetChildren()) children_x.push_back(child->GetId());
        for (const zolt::Bone* child : y.GetChildren()) children_y.push_back(child->GetId());
        EXPECT_EQ(children_x, children_y);
        ExpectSameTransform(x.GetTransform(), y.GetTransform());
        EXPECT_TRUE(SameBits(x.GetLength(), y.GetLength()));
        EXPECT_TRUE(SameBits(x.GetGlobalTransformHead(), y.GetGlobalTransformHead()));
        EXPECT_TRUE(SameBits(x.GetGlobalTransformTail(), y.GetGlobalTransformTail()));
        for (auto property : {zolt::Bone::HeadRadius, zolt::Bone::TailRadius}) {
            EXPECT_EQ(x.HasProperty(property), y.HasProperty(property));
            EXPECT_TRUE(SameBits(x.GetProperty(property), y.GetProperty(property)));
        }
    }
}

}  // namespace skeleton_test
