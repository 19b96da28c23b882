#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <cstdint>
#include <vector>
#include <pthread.h>

#include "Utils/tests/LocaleTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/io/ExportBVH.h"
#include "ZOLT/src/io/Importer.h"
#include "FullDiskTestSupport.h"
#include "ScratchFolderTestSupport.h"

namespace {

const zolt_test::ScratchFolder scratch("zolt_bvh_export");

std::string ExportToText(const zolt::Skeleton& skeleton) {
    const std::string path = (scratch.Folder() / "skeleton.bvh").string();
    EXPECT_TRUE(zolt::ExportBVH(path, skeleton));
    std::ifstream in(path);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(path);
    return text;
}

// Bones aimed at a tail carry rounding noise of about 1e-8, which "%f" writes as -0.000000.
std::string WithoutNegativeZeros(std::string text) {
    for (auto at = text.find("-0.000000"); at != std::string::npos; at = text.find("-0.000000", at)) text.erase(at, 1);
    return text;
}

TEST(ExportBVHTest, HierarchyWithEndSitesAndEmptyMotion) {
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("Hip", glm::vec3(0, 1, 0));
    skeleton.AddBone("Leg", "Hip", glm::vec3(0, 1.5f, 0));
    EXPECT_EQ(WithoutNegativeZeros(ExportToText(skeleton)),
              "HIERARCHY\n"
              "ROOT root\n"
              "{\n"
              "\tOFFSET 0.000000 0.000000 0.000000\n"
              "\tCHANNELS 0\n"
              "\tJOINT Hip\n"
              "\t{\n"
              "\t\tOFFSET 0.000000 0.000000 0.000000\n"
              "\t\tCHANNELS 0\n"
              "\t\tJOINT Leg\n"
              "\t\t{\n"
              "\t\t\tOFFSET 0.000000 1.000000 0.000000\n"
              "\t\t\tCHANNELS 0\n"
              "\t\t\tEnd Site\n"
              "\t\t\t{\n"
              "\t\t\t\tOFFSET 0.000000 0.500000 0.000000\n"
              "\t\t\t}\n"
              "\t\t}\n"
              "\n"
              "\t}\n"
              "\n"
              "}\n"
              "MOTION \nFrames: 0\nFrame Time: 0.0\n");
}

TEST(ExportBVHTest, RootOffsetAndSeveralRootBones) {
    zolt::Skeleton skeleton;
    skeleton.root_transform_.SetPosition(glm::vec3(1.5f, -0.25f, 2));
    skeleton.AddBoneToRoot("A", glm::vec3(1.5f, 0.75f, 2));
    skeleton.AddBoneToRoot("B", glm::vec3(2.5f, -0.25f, 2));
    const std::string text = ExportToText(skeleton);
    EXPECT_NE(text.find("{\n\tOFFSET 1.500000 -0.250000 2.000000\n"), std::string::npos);
    // Each root bone starts at the root joint and is followed by its empty line.
    EXPECT_NE(text.find("\tJOINT A\n\t{\n\t\tOFFSET 0.000000 0.000000 0.000000\n"), std::string::npos);
    EXPECT_NE(text.find("\t}\n\n\tJOINT B\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\tOFFSET 1.000000 0.000000 0.000000\n"), std::string::npos);
}

TEST(ExportBVHTest, EmptySkeletonAndUnwritablePath) {
    EXPECT_EQ(ExportToText(zolt::Skeleton()),
              "HIERARCHY\nROOT root\n{\n\tOFFSET 0.000000 0.000000 0.000000\n\tCHANNELS 0\n}\n"
              "MOTION \nFrames: 0\nFrame Time: 0.0\n");
    utils::testing::ScopedLogCapture capture;
    EXPECT_FALSE(zolt::ExportBVH("/nonexistent-dir/x.bvh", zolt::Skeleton()));
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].caller, "zolt::ExportBVH");
}

zolt::Skeleton ReadBack(const std::string& path) {
    zolt::Importer importer;
    EXPECT_TRUE(importer.LoadFile(path));
    zolt::Skeleton skeleton;
    EXPECT_TRUE(importer.GetSkeleton(skeleton, 0));
    return skeleton;
}

// Names the format cannot carry are made into single distinct tokens, so the file reads back whole.
TEST(ExportBVHTest, BoneNamesAreMadeSafeAndDistinct) {
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("Left Arm", glm::vec3(0, 1, 0));
    skeleton.AddBone("Left_Arm", "Left Arm", glm::vec3(0, 2, 0));
    skeleton.AddBone("{brace}", "Left_Arm", glm::vec3(0, 3, 0));
    skeleton.AddBone("", "{brace}", glm::vec3(0, 4, 0));
    skeleton.AddBone("tab\there", "", glm::vec3(0, 5, 0));
    const std::string path = (scratch.Folder() / "names.bvh").string();
    ASSERT_TRUE(zolt::ExportBVH(path, skeleton));
    EXPECT_EQ(ReadBack(path).GetAllBoneCaptions(),
              (std::vector<std::string>{"Left_Arm", "Left_Arm_2", "_brace_", "joint", "tab_here"}));
}

// A chain deeper than a small thread stack allows a recursive walk to follow (each level indents by
// one more tab, so a chain long enough for the main stack would make a file of gigabytes).
zolt::Skeleton Chain(int bones) {
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("b0", glm::vec3(0, 1, 0));
    for (int i = 1; i < bones; ++i) {
        skeleton.AddBone("b" + std::to_string(i), "b" + std::to_string(i - 1), glm::vec3(0, i + 1, 0));
    }
    return skeleton;
}

// What an export on a thread of its own gave, and how many bytes of that thread's stack it touched.
struct StackedExport {
    bool saved = false;
    std::size_t stackBytes = 0;
};

// Runs the export on a thread with a small stack of our own, filled with a pattern beforehand: the
// bytes still holding it after the export were never reached.
StackedExport ExportOnSmallStack(const zolt::Skeleton& skeleton, const std::string& path) {
    constexpr std::size_t kStackBytes = 256 * 1024;
    constexpr unsigned char kUntouched = 0xA5;
    struct Job {
        const zolt::Skeleton* skeleton;
        std::string path;
        bool saved = false;
    } job{&skeleton, path};
    std::vector<unsigned char> stack(kStackBytes + 4096, kUntouched);
    // The stack's start aligned to a page within the buffer.
    auto* base = reinterpret_cast<unsigned char*>((reinterpret_cast<std::uintptr_t>(stack.data()) + 4095) & ~std::uintptr_t{4095});
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, base, kStackBytes);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attributes,
                             [](void* argument) -> void* {
                                 auto* job = static_cast<Job*>(argument);
                                 job->saved = zolt::ExportBVH(job->path, *job->skeleton);
                                 return nullptr;
                             },
                             &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    // The stack grows down from the top of the buffer.
    const auto firstTouched = std::find_if(base, base + kStackBytes, [](unsigned char b) { return b != kUntouched; });
    return {job.saved, static_cast<std::size_t>(base + kStackBytes - firstTouched)};
}

// A BVH skeleton read in and written out reads back with every joint where the first file put it: bones
// that continue their parent, branches beside it (hips, shoulders) and root bones away from the root.
TEST(ExportBVHTest, ReadSkeletonWritesBackWithItsJointsInPlace) {
    struct Case {
        const char* name;
        const char* joints;  // the joints inside the root block
    };
    const Case cases[] = {
        {"chain along y", "JOINT Spine\n{\nOFFSET 0 2 0\nCHANNELS 0\nJOINT Neck\n{\nOFFSET 0 3 0\nCHANNELS 0\n"
                          "End Site\n{\nOFFSET 0 1 0\n}\n}\n}\n"},
        {"branches beside their parent",
         "JOINT LeftLeg\n{\nOFFSET 1 -1 0.5\nCHANNELS 0\nEnd Site\n{\nOFFSET 0 -4 0.25\n}\n}\n"
         "JOINT Chest\n{\nOFFSET 0 1 0\nCHANNELS 0\n"
         "JOINT LeftArm\n{\nOFFSET 1.5 2 0\nCHANNELS 0\nEnd Site\n{\nOFFSET 2 0 0\n}\n}\n"
         "JOINT Head\n{\nOFFSET 0 3 0.2\nCHANNELS 0\nEnd Site\n{\nOFFSET 0 1 0\n}\n}\n}\n"},
        {"children on the x axis", "JOINT Arm\n{\nOFFSET 0 0 1\nCHANNELS 0\nJOINT Hand\n{\nOFFSET 2 0 0\n"
                                   "CHANNELS 0\nEnd Site\n{\nOFFSET 0.5 0 0\n}\n}\n}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = (scratch.Folder() / "first.bvh").string();
        std::ofstream(first) << "HIERARCHY\nROOT Hips\n{\nOFFSET 1 2 3\nCHANNELS 0\n" << c.joints
                             << "}\nMOTION\nFrames: 0\nFrame Time: 0.1\n";
        const zolt::Skeleton read = ReadBack(first);
        const std::string second = (scratch.Folder() / "second.bvh").string();
        ASSERT_TRUE(zolt::ExportBVH(second, read));
        const zolt::Skeleton again = ReadBack(second);
        ASSERT_EQ(again.GetAllBoneCaptions(), read.GetAllBoneCaptions());
        for (const zolt::Bone* bone : read.GetAllBones()) {
            SCOPED_TRACE(bone->GetName());
            const zolt::Bone* written = again.GetBone(bone->GetName());
            ASSERT_NE(written, nullptr);
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(written->GetHead()[axis], bone->GetHead()[axis], 1e-5f);
                if (bone->IsLeaf()) {
                    EXPECT_NEAR(written->GetTail()[axis], bone->GetTail()[axis], 1e-5f);
                }
            }
        }
        std::filesystem::remove(first);
        std::filesystem::remove(second);
    }
}


// The deepest chain our reader takes (root block, 254 joints, End Site: 256 brace levels) is written
// and reads back, on no more stack than a chain of one joint takes: a writer that recursed would need
// some per joint. One joint more is refused with a message before anything is written, as the reader
// would refuse the file (and the indentation would grow with the square of the depth).
TEST(ExportBVHTest, LongChainIsWrittenWithoutRecursionUpToTheReadersDepth) {
    constexpr int kBones = 254;
    const std::string path = (scratch.Folder() / "chain.bvh").string();
    // Both measured exports replace an existing file after one export has set up what a first one does.
    ASSERT_TRUE(ExportOnSmallStack(Chain(kBones), path).saved);
    const StackedExport single = ExportOnSmallStack(Chain(1), path);
    ASSERT_TRUE(single.saved);
    const StackedExport chain = ExportOnSmallStack(Chain(kBones), path);
    ASSERT_TRUE(chain.saved);
    // Even the smallest frame of a recursive call (return address and alignment, 16 bytes) would add
    // some 4 KB over 253 more joints.
    EXPECT_LT(chain.stackBytes, single.stackBytes + 1024) << "one joint: " << single.stackBytes << " bytes";
    const std::string text = zolt_test::ReadFile(path);
    EXPECT_NE(text.find("JOINT b253\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '{'), kBones + 2);
    EXPECT_EQ(std::count(text.begin(), text.end(), '}'), kBones + 2);
    zolt::Importer importer;
    EXPECT_TRUE(importer.LoadFile(path));

    for (const int bones : {kBones + 1, 2000}) {
        SCOPED_TRACE(bones);
        utils::testing::ScopedLogCapture capture;
        EXPECT_FALSE(ExportOnSmallStack(Chain(bones), path).saved);
        EXPECT_EQ(zolt_test::ReadFile(path), text);
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_NE(capture.Messages()[0].message.find("nest " + std::to_string(bones + 2) + " levels deep"),
                  std::string::npos);
    }
    std::filesystem::remove(path);
}

TEST(ExportBVHTest, NumbersIgnoreTheHostLocale) {
    utils::testing::ScopedCommaLocale locale;
    ASSERT_TRUE(locale.Active());
    zolt::Skeleton skeleton;
    skeleton.root_transform_.SetPosition(glm::vec3(1.5f, 0, 0));
    EXPECT_NE(ExportToText(skeleton).find("OFFSET 1.500000 0.000000 0.000000"), std::string::npos);
}

// A save that fails (here: the disk is full) leaves the former file as it was and nothing else behind.
TEST(ExportBVHTest, FailedSaveKeepsTheFormerFile) {
    const auto path = zolt_test::FolderWithFormerFile("bvh_full_disk", "kept.bvh");
    utils::testing::ScopedLogCapture capture;
    {
        zolt_test::ScopedFullDisk full;
        EXPECT_FALSE(zolt::ExportBVH(path.string(), zolt::Skeleton()));
    }
    EXPECT_EQ(zolt_test::ReadFile(path), "former contents");
    EXPECT_TRUE(zolt_test::OnlyFileInFolder(path));
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "Can not write file '" + path.string() + "'. Not all of it could be written (is the disk full?).");
}

}  // namespace
