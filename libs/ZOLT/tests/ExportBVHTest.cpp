#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/io/ExportBVH.h"

namespace {

std::string ExportToText(const zolt::Skeleton& skeleton) {
    const std::string path = ::testing::TempDir() + "skeleton.bvh";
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
    EXPECT_FALSE(zolt::ExportBVH("/nonexistent-dir/x.bvh", zolt::Skeleton()));
}

}  // namespace
