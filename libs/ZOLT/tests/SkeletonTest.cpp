/*
 * Checks how skeletons are built, copied, renumbered and posed, with bones reached by name and by
 * id. Many tests compare tails, the global end points of the bones, since these show whether a
 * change to the root or to a parent has reached the whole branch. Refused additions run on a
 * fixture that captures the log. Two tests use chains of 20000 bones and do the work under test on
 * a thread with a small stack, where one nested call per bone would not fit. The last one compares
 * skeletons built at once from held bones with ones built bone by bone.
 */
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "SkeletonCompare.h"
#include "TransformTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonPose.h"
#include "ZOLT/src/io/assimp/internal/ImportedSkeleton.h"

namespace {

using transform_test::ExpectVecNear;

constexpr float kTolerance = 1e-4f;

// Turns pointers into names in the order of the list, so that bones of two skeletons, which are
// different objects, can be compared.
std::vector<std::string> Names(const std::vector<zolt::Bone*>& bones)
{
    std::vector<std::string> names;
    for (const zolt::Bone* bone : bones) {
        names.push_back(bone->GetName());
    }
    return names;
}

// Copies the tails out by value, so the list keeps the state at the time of the call and can be
// compared by index with one taken after a change.
std::vector<glm::vec3> Tails(const zolt::Skeleton& skeleton)
{
    std::vector<glm::vec3> tails;
    for (const zolt::Bone* bone : skeleton.GetAllBones()) {
        tails.push_back(bone->GetTail());
    }
    return tails;
}

// A property holding plain data, duplicated by Clone.
struct WeightProperty : zolt::Skeleton::BaseProperty {
    // The base is told the size of the whole derived type. Clone goes through the copy
    // constructor, so a skeleton that holds only base pointers can duplicate the weight without
    // knowing this type.
    explicit WeightProperty(float w) : BaseProperty(sizeof(WeightProperty)), weight(w) {}
    std::unique_ptr<BaseProperty> Clone() const override { return std::make_unique<WeightProperty>(*this); }
    float weight;
};

// Opens the protected building blocks and the property map to the tests.
class OpenSkeleton : public zolt::Skeleton {
public:
    using zolt::Skeleton::CreateBoneClone;
    // The map owns the property; a second call with the same name replaces the first and frees it.
    void AddWeight(const std::string& name, float weight) { properties_[name] = std::make_unique<WeightProperty>(weight); }
};

// Root bones a (0,1,0), b (1,0,0), c (0,0,1), each with two children <x>1 and <x>2.
void BuildForest(zolt::Skeleton& skeleton, const std::vector<std::string>& roots)
{
    // The first letter of a root's name picks its tail, so names must begin with a, b or c; others
    // would index outside the array. A root therefore gets the same place wherever it stands in
    // the list, and {"a", "b"} and {"b", "a"} give the same bones under different ids.
    const glm::vec3 tails[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (const std::string& root : roots) {
        const glm::vec3 tail = tails[root[0] - 'a'];
        skeleton.AddBoneToRoot(root, tail);
    }
    // Children are added in a second pass, after all the roots, which fixes the ids the tests rely
    // on: {"a", "b"} gives a 0, b 1, a1 2, a2 3, b1 4, b2 5.
    for (const std::string& root : roots) {
        const glm::vec3 tail = tails[root[0] - 'a'];
        // For "a" with its tail at (0, 1, 0), a1 ends at (0.5, 2, 0) and a2 at (0, 2, -0.5), so
        // the two children point different ways from the same head.
        skeleton.AddBone(root + "1", root, tail * 2.0f + glm::vec3(0.5f, 0.0f, 0.0f));
        skeleton.AddBone(root + "2", root, tail * 2.0f - glm::vec3(0.0f, 0.0f, 0.5f));
    }
}

class SkeletonLogTest : public utils::testing::LogCaptureTest {};

TEST_F(SkeletonLogTest, RefusedBonesLogAndChangeNothing)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each
        // receives the skeleton made for its case.
        zolt::Bone* (*add)(OpenSkeleton&);
        const char* message;
        const char* caller;
    };
    const Case cases[] = {
        // The name check comes first, even when the parent is missing too.
        {"taken name, missing parent",
         [](OpenSkeleton& s) { return s.AddBone("arm", "nobody", zolt::BoneTransform()); },
         "Bone with name 'arm' already exists in skeleton", "zolt::Skeleton::AddBone"},
        {"missing parent, from tail", [](OpenSkeleton& s) { return s.AddBone("leg", "nobody", glm::vec3(0, 0, 0)); },
         "Parent bone with specified name 'nobody' do not exist in skeleton", "zolt::Skeleton::AddBone"},
        {"taken name, from tail", [](OpenSkeleton& s) { return s.AddBone("arm", "root", glm::vec3(3, 3, 3)); },
         "Bone with name 'arm' already exists in skeleton", "zolt::Skeleton::AddBone"},
        {"taken root name", [](OpenSkeleton& s) { return s.AddBoneToRoot("root", zolt::BoneTransform()); },
         "Bone with name 'root' already exists in skeleton", "zolt::Skeleton::AddBoneToRoot"},
        {"taken root name, from tail", [](OpenSkeleton& s) { return s.AddBoneToRoot("arm", glm::vec3(0, 0, 0)); },
         "Bone with name 'arm' already exists in skeleton", "zolt::Skeleton::AddBoneToRoot"},
        {"clone of a taken name",
         [](OpenSkeleton& s) {
             // The bone to clone sits in another skeleton that ends with this lambda. Its name
             // alone causes the refusal, since "arm" exists in s.
             zolt::Skeleton other;
             other.AddBoneToRoot("arm", glm::vec3(1, 0, 0));
             return s.CreateBoneClone(other.GetBone("arm"));
         },
         "Bone with name 'arm' already exists in skeleton", "zolt::Skeleton::CreateBoneClone"},
        {"clone without parent here",
         [](OpenSkeleton& s) {
             // "knee" is free in s, but its parent is looked up by name in the skeleton the clone
             // goes into, and s has no "hip".
             zolt::Skeleton other;
             other.AddBoneToRoot("hip", glm::vec3(1, 0, 0));
             other.AddBone("knee", "hip", glm::vec3(2, 0, 0));
             return s.CreateBoneClone(other.GetBone("knee"));
         },
         "Parent bone with specified name 'hip' do not exist in skeleton", "zolt::Skeleton::CreateBoneClone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so a bone added wrongly in one case cannot change the outcome
        // of the next.
        OpenSkeleton skeleton;
        skeleton.AddBoneToRoot("root", glm::vec3(1, 0, 0));
        skeleton.AddBone("arm", "root", glm::vec3(1, 1, 0));
        const std::size_t logged = Logs().size();

        EXPECT_EQ(c.add(skeleton), nullptr);
        ASSERT_EQ(Logs().size(), logged + 1);
        EXPECT_EQ(Logs().back().type, utils::LogEntry::Error);
        EXPECT_EQ(Logs().back().message, c.message);
        EXPECT_EQ(Logs().back().caller, c.caller);
        EXPECT_EQ(skeleton.GetBoneCount(), 2u);
        // Captions, root list and the parent's children are checked apart, because a refused bone
        // could be left behind in just one of them.
        EXPECT_EQ(skeleton.GetAllBoneCaptions(), (std::vector<std::string>{"root", "arm"}));
        EXPECT_EQ(skeleton.GetRootBones().size(), 1u);
        EXPECT_EQ(skeleton.GetBone("root")->GetChildrenCount(), 1u);
    }
}

TEST(SkeletonTest, IdsFollowInsertionAndRestartAfterClear)
{
    zolt::Skeleton skeleton;
    skeleton.SetName("walker");
    EXPECT_EQ(skeleton.AddBoneToRoot("a", glm::vec3(1, 0, 0))->GetId(), 0u);
    EXPECT_EQ(skeleton.AddBone("b", "a", glm::vec3(2, 0, 0))->GetId(), 1u);
    EXPECT_EQ(skeleton.AddBone("c", "a", glm::vec3(1, 1, 0))->GetId(), 2u);
    EXPECT_EQ(skeleton.GetBone(3u), nullptr);
    EXPECT_EQ(skeleton.GetBone("d"), nullptr);
    EXPECT_EQ(skeleton.GetBone(2u), skeleton.GetBone("c"));
    // The result comes in id order and not in the order asked for, and the unknown name is dropped
    // without a gap.
    EXPECT_EQ(Names(skeleton.GetBones({"c", "a", "nobody"})), (std::vector<std::string>{"a", "c"}));

    skeleton.root_transform_.SetPosition({1, 1, 1});
    // Clear removes the bones but keeps the name and the root transform, so the bone added at the
    // end starts from (1, 1, 1) and takes id 0 again.
    skeleton.Clear();
    EXPECT_EQ(skeleton.GetBoneCount(), 0u);
    EXPECT_TRUE(skeleton.GetAllBones().empty());
    EXPECT_TRUE(skeleton.GetRootBones().empty());
    EXPECT_EQ(skeleton.GetName(), "walker");
    EXPECT_EQ(skeleton.root_transform_.GetPosition(), glm::vec3(1, 1, 1));
    EXPECT_EQ(skeleton.AddBoneToRoot("a", glm::vec3(3, 1, 1))->GetId(), 0u);
}

TEST(SkeletonTest, RootTransformSettersRefreshBonesButSetDoesNot)
{
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("a", glm::vec3(0, 2, 0));
    skeleton.AddBone("b", "a", glm::vec3(0, 2, 3));
    skeleton.root_transform_.SetPosition({10, 0, 0});
    ExpectVecNear(skeleton.GetBone("b")->GetTail(), {10, 2, 3});
    skeleton.root_transform_.Rotate(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    // Seen from the root at (10, 0, 0) the tail was at (0, 2, 0). The quarter turn about Z takes
    // that to (-2, 0, 0), so the tail lands at x = 10 - 2 = 8.
    ExpectVecNear(skeleton.GetBone("a")->GetTail(), {8, 0, 0});

    // Set replaces the matrix without refreshing the bones, so "a" keeps the tail it had under the
    // old root.
    skeleton.root_transform_.Set(glm::mat4(1.0f));
    ExpectVecNear(skeleton.GetBone("a")->GetTail(), {8, 0, 0});
    // A bone added now takes the new matrix.
    zolt::Bone* c = skeleton.AddBoneToRoot("c", glm::vec3(0, 0, -1));
    // The head at the origin, and not at (10, 0, 0), shows that the new bone was placed by the
    // matrix given to Set.
    ExpectVecNear(c->GetHead(), {0, 0, 0});
    ExpectVecNear(c->GetTail(), {0, 0, -1});
}

TEST(SkeletonTest, CopiesAreDeepAndIndependent)
{
    // Kept on the heap so that it can be destroyed midway, which shows that the copies hold
    // nothing of it.
    auto source = std::make_unique<OpenSkeleton>();
    source->SetName("source");
    BuildForest(*source, {"a", "b"});
    source->root_transform_.SetPosition({0, 0, 2});
    source->GetBone("b1")->SetProperty(zolt::Bone::HeadRadius, 0.25f);
    source->AddWeight("weight", 3.0f);

    OpenSkeleton copy;
    // Must be gone after the assignment, which replaces the bones of its target and does not merge
    // them.
    copy.AddBoneToRoot("stale", glm::vec3(1, 0, 0));
    static_cast<zolt::Skeleton&>(copy) = *source;
    // Copies only the base part of the OpenSkeleton. The weight still comes along, since the
    // property map belongs to the base.
    const zolt::Skeleton constructed(*source);

    for (const zolt::Skeleton* clone : {static_cast<const zolt::Skeleton*>(&copy), &constructed}) {
        EXPECT_EQ(clone->GetName(), "source");
        ASSERT_EQ(clone->GetBoneCount(), source->GetBoneCount());
        EXPECT_EQ(clone->GetAllBoneCaptions(), source->GetAllBoneCaptions());
        EXPECT_EQ(Names(clone->GetRootBones()), (std::vector<std::string>{"a", "b"}));
        for (std::uint32_t id = 0; id < source->GetBoneCount(); ++id) {
            const zolt::Bone* mine = clone->GetBone(id);
            const zolt::Bone* theirs = source->GetBone(id);
            EXPECT_NE(mine, theirs);
            EXPECT_EQ(mine->GetId(), id);
            EXPECT_EQ(mine->GetTail(), theirs->GetTail());
            EXPECT_EQ(mine->GetGlobalTransformHead(), theirs->GetGlobalTransformHead());
            EXPECT_EQ(mine->GetTransform().GetRotation(), theirs->GetTransform().GetRotation());
            EXPECT_EQ(mine->GetProperty(zolt::Bone::HeadRadius), theirs->GetProperty(zolt::Bone::HeadRadius));
            EXPECT_EQ(mine->GetParent() == nullptr, theirs->GetParent() == nullptr);
            if (mine->GetParent() != nullptr) {
                // Compared by pointer: the parent has to be the clone's own bone of that name. A
                // link left pointing into the source would dangle once the source is destroyed.
                EXPECT_EQ(mine->GetParent(), clone->GetBone(theirs->GetParent()->GetName()));
            }
            EXPECT_EQ(Names(mine->GetChildren()), Names(theirs->GetChildren()));
            EXPECT_EQ(clone->GetBone(theirs->GetName()), mine);
        }
        ASSERT_TRUE(clone->HasProperty("weight"));
        // Different pointers with the same weight show that the property went through Clone and is
        // not shared.
        EXPECT_NE(clone->GetProperty("weight"), source->GetProperty("weight"));
        EXPECT_EQ(static_cast<WeightProperty*>(clone->GetProperty("weight"))->weight, 3.0f);
    }

    // Moving the copy's root moves only the copy's bones.
    const std::vector<glm::vec3> source_tails = Tails(*source);
    copy.root_transform_.SetPosition({0, 0, 0});
    EXPECT_EQ(Tails(*source), source_tails);
    // The copy's root moves from z = 2 back to 0, so its tails lie 2 lower in z than those of the
    // source, which has stayed where it was.
    ExpectVecNear(copy.GetBone("a1")->GetTail(), source->GetBone("a1")->GetTail() - glm::vec3(0, 0, 2));

    const std::vector<glm::vec3> constructed_tails = Tails(constructed);
    source.reset();
    EXPECT_EQ(Tails(constructed), constructed_tails);
    EXPECT_EQ(static_cast<WeightProperty*>(constructed.GetProperty("weight"))->weight, 3.0f);

    // A copy of the root transform may outlive its skeleton; its setters then reach nothing.
    zolt::Transform kept_root = copy.root_transform_;
    kept_root.SetPosition({1, 1, 1});
    EXPECT_EQ(copy.root_transform_.GetPosition(), glm::vec3(0, 0, 0));
    {
        // The root is copied out just before its skeleton ends with this scope. If the copy had
        // taken the callback along, the setter after the scope would reach a skeleton that no
        // longer exists.
        zolt::Skeleton short_lived = copy;
        kept_root = short_lived.root_transform_;
    }
    kept_root.SetPosition({2, 2, 2});

    copy = copy;  // self-assignment keeps everything
    EXPECT_EQ(copy.GetBoneCount(), 6u);
    EXPECT_TRUE(copy.HasProperty("weight"));
    EXPECT_THROW(copy.GetProperty("missing"), std::out_of_range);
}

TEST(SkeletonTest, SortBySkeletonRenumbersByName)
{
    zolt::Skeleton skeleton;
    BuildForest(skeleton, {"a", "b", "c"});
    zolt::Skeleton reference;
    BuildForest(reference, {"c", "b", "a"});
    std::vector<std::vector<std::string>> children_before;
    for (zolt::Bone* bone : skeleton.GetAllBones()) {
        children_before.push_back(Names(bone->GetChildren()));
    }
    // Indexed by old id, like children_before and old_order, despite its name. The array has a
    // single element, the list of tails, hence the [0] below.
    const std::vector<glm::vec3> tails_by_name[] = {Tails(skeleton)};
    const std::vector<std::string> old_order = skeleton.GetAllBoneCaptions();

    // The reference lists its roots as c, b, a, so "a" moves from id 0 to id 2 and "c" from 2 to
    // 0, with the children following in the same way.
    skeleton.SortBySkeleton(reference);
    EXPECT_EQ(skeleton.GetAllBoneCaptions(), reference.GetAllBoneCaptions());
    EXPECT_EQ(Names(skeleton.GetRootBones()), (std::vector<std::string>{"c", "b", "a"}));
    for (std::uint32_t id = 0; id < skeleton.GetBoneCount(); ++id) {
        EXPECT_EQ(skeleton.GetBone(id)->GetId(), id);
        EXPECT_EQ(skeleton.GetBone(id)->GetName(), reference.GetBone(id)->GetName());
    }
    // Goes from each old id through the name to the bone under its new id. Only the numbers may
    // change: the children keep their order, and the tails must be equal without any tolerance.
    for (std::size_t old_id = 0; old_id < old_order.size(); ++old_id) {
        const zolt::Bone* bone = skeleton.GetBone(old_order[old_id]);
        EXPECT_EQ(Names(bone->GetChildren()), children_before[old_id]);
        EXPECT_EQ(bone->GetTail(), tails_by_name[0][old_id]);
    }
}

// Renumbering after a skeleton of another shape may give a child a lower id than its parent; a copy
// still holds every bone, under its parent, where the original has it.
TEST(SkeletonTest, CopyAfterRenumberingByAnotherShapeKeepsEveryBone)
{
    zolt::Skeleton chain;  // a -> b -> c
    chain.AddBoneToRoot("a", glm::vec3(0, 1, 0));
    chain.AddBone("b", "a", glm::vec3(1, 1, 0));
    chain.AddBone("c", "b", glm::vec3(1, 2, 0));
    zolt::Skeleton fork;  // a -> c -> b
    fork.AddBoneToRoot("a", glm::vec3(0, 1, 0));
    fork.AddBone("c", "a", glm::vec3(0, 2, 0));
    fork.AddBone("b", "c", glm::vec3(0, 3, 0));
    // Takes over the ids of the fork but not its shape: "c" gets id 1 and its parent "b" id 2. A
    // copy made in id order therefore meets "c" before the parent it belongs under.
    chain.SortBySkeleton(fork);
    ASSERT_EQ(chain.GetAllBoneCaptions(), (std::vector<std::string>{"a", "c", "b"}));

    const zolt::Skeleton copy = chain;
    ASSERT_EQ(copy.GetAllBoneCaptions(), chain.GetAllBoneCaptions());
    for (const zolt::Bone* bone : chain.GetAllBones()) {
        const zolt::Bone* copied = copy.GetBone(bone->GetName());
        ASSERT_NE(copied, nullptr) << bone->GetName();
        EXPECT_EQ(copied->GetId(), bone->GetId());
        EXPECT_EQ(copied->GetParent() == nullptr ? "" : copied->GetParent()->GetName(),
                  bone->GetParent() == nullptr ? "" : bone->GetParent()->GetName());
        ExpectVecNear(copied->GetHead(), bone->GetHead());
        ExpectVecNear(copied->GetTail(), bone->GetTail());
    }
    EXPECT_EQ(Names(copy.GetRootBones()), (std::vector<std::string>{"a"}));
}

TEST(SkeletonTest, SortBySkeletonRefusesMismatchedReference)
{
    zolt::Skeleton skeleton;
    BuildForest(skeleton, {"a", "b"});
    const std::vector<std::string> before = skeleton.GetAllBoneCaptions();
    zolt::Skeleton fewer;
    BuildForest(fewer, {"b"});
    zolt::Skeleton renamed;
    BuildForest(renamed, {"b", "c"});
    // One reference has three bones against six, the other six bones with c's in place of a's. The
    // mismatch has to be noticed before the first id changes, or the skeleton would be left partly
    // renumbered.
    for (const zolt::Skeleton* reference : {&fewer, &renamed}) {
        skeleton.SortBySkeleton(*reference);
        EXPECT_EQ(skeleton.GetAllBoneCaptions(), before);
        EXPECT_EQ(skeleton.GetBone(before.back())->GetId(), before.size() - 1);
    }
}

TEST(SkeletonTest, PosesApplyWithOrWithoutRoot)
{
    zolt::Skeleton skeleton;
    BuildForest(skeleton, {"a"});
    skeleton.root_transform_.SetPosition({1, 2, 3});
    zolt::SkeletonPose pose = skeleton.GetCurrentPose();
    ASSERT_EQ(pose.bone_transforms.size(), 3u);
    EXPECT_EQ(pose.root_transform.GetPosition(), glm::vec3(1, 2, 3));

    pose.root_transform.SetPosition({0, 0, 0});
    pose.bone_transforms[0].SetLength(4.0f);
    const std::vector<glm::vec3> before = Tails(skeleton);

    // With true the pose's root is passed over: the root stays at (1, 2, 3), and "a", now 4 long
    // along +Y, ends at y = 2 + 4 = 6. Its child has to start there, which shows that the branch
    // was refreshed.
    skeleton.ApplyPose(pose, true);
    EXPECT_EQ(skeleton.root_transform_.GetPosition(), glm::vec3(1, 2, 3));
    ExpectVecNear(skeleton.GetBone("a")->GetTail(), {1, 6, 3});
    ExpectVecNear(skeleton.GetBone("a1")->GetHead(), {1, 6, 3});

    // With false the root is taken from the pose too, so the same bone now runs from the origin to
    // (0, 4, 0).
    skeleton.ApplyPose(pose, false);
    EXPECT_EQ(skeleton.root_transform_.GetPosition(), glm::vec3(0, 0, 0));
    ExpectVecNear(skeleton.GetBone("a")->GetTail(), {0, 4, 0});

    // The pose handed out carries no callback back into the skeleton.
    const std::vector<glm::vec3> posed = Tails(skeleton);
    zolt::SkeletonPose taken = skeleton.GetCurrentPose();
    taken.root_transform.SetPosition({50, 50, 50});
    EXPECT_EQ(Tails(skeleton), posed);

    // Selected bones come in the list's order.
    const zolt::SkeletonPose picked = skeleton.GetCurrentPose({"a2", "a"});
    ASSERT_EQ(picked.bone_transforms.size(), 2u);
    EXPECT_EQ(picked.bone_transforms[1].GetLength(), 4.0f);
    EXPECT_EQ(picked.bone_transforms[0].GetRotation(), skeleton.GetBone("a2")->GetTransform().GetRotation());
    (void)before;
}

TEST(SkeletonTest, BindPoseRestoresRootBonesAndCaches)
{
    zolt::Skeleton skeleton;
    BuildForest(skeleton, {"a", "b"});
    skeleton.root_transform_.SetPosition({0, 1, 0});
    // Stores the root along with the bones, so it is taken only after the root has been moved to y
    // = 1.
    skeleton.ApplyCurrentPoseAsBindpose();
    const std::vector<glm::vec3> bind_tails = Tails(skeleton);

    // Moves the skeleton away from its bind pose in several ways: a turn and a length set on
    // single bones, the root, and a whole pose. Index 2 of the pose is "a1", as the ids start with
    // the two roots.
    skeleton.GetBone("a")->Pitch(0.5f);
    skeleton.GetBone("b1")->SetLength(9.0f);
    skeleton.root_transform_.SetPosition({5, 5, 5});
    zolt::SkeletonPose pose = skeleton.GetCurrentPose();
    pose.bone_transforms[2].StretchLength(3.0f);
    skeleton.ApplyPose(pose, false);
    // Makes sure that the pose really differs; otherwise the restored tails would prove nothing.
    EXPECT_NE(Tails(skeleton), bind_tails);

    skeleton.ApplyBindpose();
    EXPECT_EQ(skeleton.root_transform_.GetPosition(), glm::vec3(0, 1, 0));
    const std::vector<glm::vec3> restored = Tails(skeleton);
    for (std::size_t i = 0; i < restored.size(); ++i) {
        ExpectVecNear(restored[i], bind_tails[i], 1e-5f);
    }
}

TEST(SkeletonTest, InterpolationClampsAndMatchesBonesByName)
{
    zolt::Skeleton start;
    BuildForest(start, {"a", "b"});
    zolt::Skeleton target;
    // Here id 0 is "b", while it is "a" in start, so blending by id would mix the wrong bones.
    BuildForest(target, {"b", "a"});  // same bones, other ids
    target.root_transform_.SetPosition({2, 0, 0});
    target.GetBone("a")->Yaw(0.8f);
    target.GetBone("b2")->SetLength(5.0f);

    struct Case {
        float t;
        const zolt::Skeleton* like;
    };
    // Factors outside 0 to 1 act like the nearer end: 2 gives the target and -1 the start.
    const Case cases[] = {{0.0f, &start}, {1.0f, &target}, {2.0f, &target}, {-1.0f, &start}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        // Begins as a copy of start and so has its bones and ids. The result is then looked up by
        // name, because the target's ids differ.
        zolt::Skeleton out = start;
        start.InterpolateTo(target, c.t, &out);
        ExpectVecNear(out.root_transform_.GetPosition(), c.like->root_transform_.GetPosition());
        for (const zolt::Bone* bone : out.GetAllBones()) {
            SCOPED_TRACE(bone->GetName());
            ExpectVecNear(bone->GetTail(), c.like->GetBone(bone->GetName())->GetTail());
        }
    }
    zolt::Skeleton halfway = start;
    start.InterpolateTo(target, 0.5f, &halfway);
    // In start, "b2" runs from (1, 0, 0) to (2, 0, -0.5) and is about 1.118 long, so halfway to 5
    // it is about 3.06.
    EXPECT_NEAR(halfway.GetBone("b2")->GetLength(), (start.GetBone("b2")->GetLength() + 5.0f) / 2.0f, kTolerance);
    ExpectVecNear(halfway.root_transform_.GetPosition(), {1, 0, 0});
}

TEST(SkeletonTest, RollBasisKeepsTailsAndEqualisesBindPose)
{
    zolt::Skeleton skeleton;
    // Set first, as the tails below are global: "a" starts at (0, 0, 1) and is 2 long. "b" and "d"
    // run along the Z axis, where the cross product of a bone's direction with that axis is zero.
    skeleton.root_transform_.SetPosition({0, 0, 1});
    skeleton.AddBoneToRoot("a", glm::vec3(0, 2, 1));
    skeleton.AddBone("b", "a", glm::vec3(0, 2, 4));  // straight along +Z
    skeleton.AddBone("c", "b", glm::vec3(1, 2, 4));
    skeleton.AddBone("d", "c", glm::vec3(1, 2, -2));  // straight along -Z
    skeleton.ApplyCurrentPoseAsBindpose();
    // Takes the current pose away from the bind pose just stored, so the two differ when RollBasis
    // is called.
    skeleton.GetBone("b")->Roll(0.4f);
    skeleton.GetBone("c")->Yaw(0.3f);
    const std::vector<glm::vec3> tails = Tails(skeleton);
    const glm::vec3 z_before = skeleton.GetBone("a")->GetBasisVector(geom::Z);

    // Turns "a" a quarter about its own axis. The bones below are placed in the basis of their
    // parent, so they need a matching change for their tails to stay where they were.
    skeleton.RollBasis("a", glm::radians(90.0f));
    const std::vector<glm::vec3> after = Tails(skeleton);
    for (std::size_t i = 0; i < tails.size(); ++i) {
        ExpectVecNear(after[i], tails[i]);
    }
    // After a quarter roll the new Z axis stands at right angles to the old one, so their dot
    // product is 0.
    EXPECT_NEAR(glm::dot(z_before, skeleton.GetBone("a")->GetBasisVector(geom::Z)), 0.0f, kTolerance);
    // Current and bind pose agree along the branch.
    skeleton.GetBone("b")->Pitch(1.0f);
    // Returns to the tails recorded after the Roll and Yaw above, not to those stored as bind pose
    // before them, which shows that RollBasis made the current pose the bind pose.
    skeleton.ApplyBindpose();
    for (std::size_t i = 0; i < tails.size(); ++i) {
        ExpectVecNear(Tails(skeleton)[i], tails[i]);
    }
}

TEST(SkeletonTest, BoneLengthsApplyById)
{
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("a", glm::vec3(1, 0, 0));
    skeleton.AddBone("b", "a", glm::vec3(1, 1, 0));
    // The index in the list is the bone's id. "a" becomes 2 long and ends at (2, 0, 0); "b" starts
    // there and goes 3 along Y to (2, 3, 0).
    skeleton.ApplyBoneLengths({2.0f, 3.0f});
    ExpectVecNear(skeleton.GetBone("a")->GetTail(), {2, 0, 0});
    ExpectVecNear(skeleton.GetBone("b")->GetTail(), {2, 3, 0});
}

TEST(SkeletonTest, FreeFunctions)
{
    zolt::Skeleton empty;
    empty.root_transform_.SetPosition({1, 2, 3});
    EXPECT_TRUE(zolt::ToLineSegments(empty).empty());
    // Without bones the box shrinks to the root's position, with min equal to max.
    const geom::TAabb<3, float> point = zolt::GetAabb3(empty);
    EXPECT_EQ(point.min, glm::vec3(1, 2, 3));
    EXPECT_EQ(point.max, glm::vec3(1, 2, 3));

    zolt::Skeleton chain;
    chain.root_transform_.SetPosition({0, 0, 1});
    zolt::Bone* a = chain.AddBoneToRoot("a", glm::vec3(2, 0, 1));
    zolt::Bone* b = chain.AddBone("b", "a", glm::vec3(2, -1, 4));
    a->SetProperty(zolt::Bone::TailRadius, 0.5f);

    const geom::TAabb<3, float> box = zolt::GetAabb3(chain);
    // The box spans the heads and tails (0, 0, 1), (2, 0, 1) and (2, -1, 4) and leaves radii out:
    // the 0.5 at the tail of "a" would otherwise push the upper x to 2.5.
    ExpectVecNear(box.min, {0, -1, 1});
    ExpectVecNear(box.max, {2, 0, 4});

    const std::vector<geom::LineSegment3> segments = zolt::ToLineSegments(chain);
    ASSERT_EQ(segments.size(), 2u);
    ExpectVecNear(segments[1].a, {2, 0, 1});
    ExpectVecNear(segments[1].b, {2, -1, 4});

    const std::vector<zolt::Skeleton> singles = zolt::SplitIntoSingleBoneSkeletons(chain);
    ASSERT_EQ(singles.size(), 2u);
    const zolt::Bone* sources[] = {a, b};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const zolt::Skeleton& single = singles[i];
        ASSERT_EQ(single.GetBoneCount(), 1u);
        const zolt::Bone* bone = single.GetBone(0u);
        EXPECT_EQ(bone->GetName(), sources[i]->GetName());
        // Each single skeleton gets its root at the head of its source bone, so even a former
        // child such as "b" keeps its global place without its parent.
        ExpectVecNear(single.root_transform_.GetPosition(), sources[i]->GetHead());
        ExpectVecNear(bone->GetTail(), sources[i]->GetTail());
        EXPECT_TRUE(bone->HasProperty(zolt::Bone::HeadRadius));
        EXPECT_EQ(bone->GetProperty(zolt::Bone::TailRadius), sources[i]->GetProperty(zolt::Bone::TailRadius));
    }
    // The single skeletons have both radii, but the source bones still lack the ones they never
    // had: neither splitting nor reading a radius with GetProperty may add it to the source.
    EXPECT_FALSE(b->HasProperty(zolt::Bone::TailRadius));
    EXPECT_FALSE(a->HasProperty(zolt::Bone::HeadRadius));
}

// Runs work on a thread with a small stack, as a deep chain would meet a stack of any size.
void RunOnSmallStack(void (*work)(void*), void* argument)
{
    // pthread_create hands over a single pointer, so function and argument travel in one struct.
    // It may live in this stack frame because the join below waits until the thread is done with
    // it.
    struct Job {
        void (*work)(void*);
        void* argument;
    } job{work, argument};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB shared among the 20000 bones of the long chains is about 13 bytes per bone, less
    // than one nested call needs. Has to be set before pthread_create, which reads the attributes.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    // On failure the function returns here, so the join is not reached with a thread that was
    // never started.
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* raw) -> void* {
                      auto* j = static_cast<Job*>(raw);
                      j->work(j->argument);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Refreshing and re-basing a branch must not recurse once per bone: a long imported chain would
// exhaust the stack.
TEST(SkeletonTest, LongChainRefreshesWithoutRecursion)
{
    constexpr int kBones = 20000;
    zolt::Skeleton skeleton;
    // Only the length is set, so each bone goes on straight from the last one along +X and the
    // chain is about 20000 * 0.01 = 200 long.
    zolt::BoneTransform step;
    step.SetLength(0.01f);
    skeleton.AddBoneToRoot("0", step);
    for (int i = 1; i < kBones; ++i) {
        skeleton.AddBone(std::to_string(i), std::to_string(i - 1), step);
    }
    const glm::vec3 end = skeleton.GetBone(kBones - 1u)->GetTail();
    EXPECT_NEAR(end.x, kBones * 0.01f, 1.0f);  // float sums drift over so many bones

    RunOnSmallStack(
        [](void* raw) {
            // The skeleton arrives through the void pointer because a lambda that captured it
            // could not be passed as a plain function pointer.
            auto* chain = static_cast<zolt::Skeleton*>(raw);
            // Both calls concern the whole chain: the root's setter refreshes each bone, and
            // RollBasis on bone "0" re-bases everything below it.
            chain->root_transform_.SetPosition({0, 5, 0});
            chain->RollBasis("0", 0.5f);
        },
        &skeleton);
    // The roll keeps the tails, so only the root's move by 5 in y shows. Comparing with the end
    // measured before, and not with 200, cancels the drift of the long sum and allows a much
    // smaller tolerance.
    ExpectVecNear(skeleton.GetBone(kBones - 1u)->GetTail(), end + glm::vec3(0, 5, 0), 1e-1f);
}


// Appends a bone to a skeleton held as an import record gives it, placed by values that differ from bone to
// bone.
void Hold(ai_utils::HeldSkeleton& skeleton, const std::string& name, std::uint32_t parent, std::uint8_t radii = 0)
{
    // The index the bone is about to get. It goes into the values below, so an entry mixed up with
    // another shows in the comparison.
    const float id = static_cast<float>(skeleton.bones.size());
    ai_utils::HeldBone bone;
    // The names lie end to end in one string. The offset is its size before this name is appended,
    // so the append has to come after this line.
    bone.name_offset = skeleton.names.size();
    bone.name_size = static_cast<std::uint32_t>(name.size());
    bone.parent = parent;
    bone.position = glm::vec3(0.25f * id, 1.0f, -0.5f);
    bone.rotation = glm::angleAxis(0.3f + 0.1f * id, glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f)));
    bone.scale = glm::vec3(1.0f + 0.01f * id);
    bone.length = 0.5f + 0.125f * id;
    bone.radii = radii;
    // Both radii are filled in even if radii does not flag them, so a builder that ignored the
    // flags would produce properties the expected skeleton lacks.
    bone.head_radius = 0.1f + id;
    bone.tail_radius = 0.2f + id;
    skeleton.names += name;
    skeleton.bones.push_back(bone);
}

// What the held skeleton's bones make when added one by one, each as its entry says.
void AddOneByOne(const ai_utils::HeldSkeleton& held, zolt::Skeleton& skeleton)
{
    skeleton.SetName(held.name);
    skeleton.root_transform_.SetPosition(held.root_position);
    skeleton.root_transform_.SetRotation(held.root_rotation);
    skeleton.root_transform_.SetScaling(held.root_scale);
    // A parent must come before its children in the list: AddBone finds it by name and refuses a
    // bone whose parent is not there yet.
    for (const ai_utils::HeldBone& entry : held.bones) {
        zolt::BoneTransform transform;
        transform.SetPosition(entry.position);
        transform.SetRotation(entry.rotation);
        transform.SetScaling(entry.scale);
        transform.SetLength(entry.length);
        const std::string name(held.NameOf(entry));
        zolt::Bone* bone = entry.parent == ai_utils::HeldBone::ROOT
                               ? skeleton.AddBoneToRoot(name, transform)
                               : skeleton.AddBone(name, std::string(held.NameOf(held.bones[entry.parent])), transform);
        // Stops before the null pointer of a refused bone would be used for the radii.
        ASSERT_NE(bone, nullptr) << name;
        if ((entry.radii & ai_utils::HeldBone::HEAD_RADIUS) != 0) {
            bone->SetProperty(zolt::Bone::HeadRadius, entry.head_radius);
        }
        if ((entry.radii & ai_utils::HeldBone::TAIL_RADIUS) != 0) {
            bone->SetProperty(zolt::Bone::TailRadius, entry.tail_radius);
        }
    }
    // Comes last, so that the bind pose holds every bone in its final place.
    skeleton.ApplyCurrentPoseAsBindpose();
}

// A skeleton held from an import record, built at once when handed out, is the one its bones make added
// one by one: several roots, children listed in id order under parents met again later, names whose order
// is not their ids' (an empty one, one past a small string, prefixes of others), radii, a root placed by
// its parts, and a chain deeper than a small stack could walk. Built into a fresh skeleton and into one
// that held other bones and a property, on a small stack; the bind pose and every name are checked too.
TEST(SkeletonTest, HeldBonesBuildAsTheyWouldOneByOne)
{
    constexpr std::uint32_t ROOT = ai_utils::HeldBone::ROOT;
    constexpr std::uint8_t HEAD = ai_utils::HeldBone::HEAD_RADIUS;
    constexpr std::uint8_t TAIL = ai_utils::HeldBone::TAIL_RADIUS;
    ai_utils::HeldSkeleton forest;
    forest.name = "forest";
    forest.root_position = glm::vec3(1.0f, 2.0f, 3.0f);
    forest.root_rotation = glm::angleAxis(0.7f, glm::vec3(0.0f, 0.0f, 1.0f));
    forest.root_scale = glm::vec3(2.0f);
    // Ids run from 0 in this order, so "spine" has the children 1, 4 and 6 with bones of other
    // parents between them. Sorted by their bytes, the names give the ids 5, 6, 3, 4, 7, 1, 2, 0;
    // "b1 " with its trailing space falls between "b1" and "b10".
    Hold(forest, "spine", ROOT);
    Hold(forest, "b10", 0, HEAD);
    Hold(forest, "b2", ROOT, TAIL);
    Hold(forest, "a name longer than a small string holds", 1);
    Hold(forest, "b1", 0, HEAD | TAIL);
    Hold(forest, "", 2);
    Hold(forest, "B", 0);
    Hold(forest, "b1 ", 4, TAIL);
    ai_utils::HeldSkeleton chain;
    chain.name = "chain";
    for (std::uint32_t id = 0; id < 20000; ++id) {
        Hold(chain, "j" + std::to_string(id), id == 0 ? ROOT : id - 1);
    }
    // The default one at the end has no bones at all and must build an empty skeleton.
    const ai_utils::HeldSkeleton cases[] = {forest, chain, ai_utils::HeldSkeleton()};

    struct Built {
        const ai_utils::HeldSkeleton* held;
        zolt::Skeleton expected, fresh;
        OpenSkeleton reused;
    };
    std::vector<Built> built(std::size(cases));
    for (std::size_t i = 0; i < built.size(); ++i) {
        // Points into cases, which lives until the end of the test, so the long chain is not
        // copied once more.
        built[i].held = &cases[i];
        AddOneByOne(cases[i], built[i].expected);
        built[i].reused.SetName("other");
        // "spine" is also a bone of the forest and "j0" one of the chain, so old bones not removed
        // first would clash with the new names.
        built[i].reused.AddBoneToRoot("spine", glm::vec3(0.0f, 5.0f, 0.0f));
        built[i].reused.AddBone("j0", "spine", glm::vec3(1.0f, 5.0f, 0.0f));
        built[i].reused.AddWeight("weight", 2.0f);
    }
    // Only the build under test runs on the small stack; the expected skeletons were made above on
    // the ordinary one.
    RunOnSmallStack(
        [](void* raw) {
            for (Built& b : *static_cast<std::vector<Built>*>(raw)) {
                const ai_utils::ImportedSkeleton imported(*b.held);
                imported.CopyTo(b.fresh);
                imported.CopyTo(b.reused);
            }
        },
        &built);

    for (Built& b : built) {
        SCOPED_TRACE("skeleton '" + b.held->name + "'");
        for (zolt::Skeleton* skeleton : {&b.fresh, static_cast<zolt::Skeleton*>(&b.reused)}) {
            EXPECT_EQ(skeleton->GetName(), b.expected.GetName());
            // The weight given to the reused skeleton has to go along with its old bones.
            EXPECT_FALSE(skeleton->HasProperty("weight"));
            skeleton_test::ExpectSameBones(*skeleton, b.expected);
            for (const zolt::Bone* bone : skeleton->GetAllBones()) {
                // ExpectSameBones reaches bones by id only, so the lookup by name is checked here,
                // for the empty name too.
                EXPECT_EQ(skeleton->GetBone(bone->GetName()), bone) << "'" << bone->GetName() << "'";
            }
            EXPECT_EQ(skeleton->GetBone("other"), nullptr);
            // Posed otherwise, both return to the same bind pose.
            for (zolt::Skeleton* posed : {skeleton, &b.expected}) {
                // b.expected goes through this once for each of the two skeletons and is compared
                // bit for bit every time, so ApplyBindpose has to bring back the exact values and
                // not merely close ones.
                posed->root_transform_.SetPosition(glm::vec3(9.0f));
                posed->ApplyBoneLengths(std::vector<float>(posed->GetBoneCount(), 4.0f));
                posed->ApplyBindpose();
            }
            skeleton_test::ExpectSameBones(*skeleton, b.expected);
        }
    }
}

} // namespace
