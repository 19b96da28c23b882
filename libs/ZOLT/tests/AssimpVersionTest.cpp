// The checks in front of Assimp (PLY, COLLADA, BVH, the scene checks) walk the files as Assimp 5.2.5's
// readers do, and refuse what those readers would read wrong: another Assimp may read otherwise.
// Assimp 5.2.5 calls itself 5.2.4, in its build files and in its library alike.

#include <gtest/gtest.h>

#include <string>

#include <assimp/version.h>

namespace {

const char* const REVIEW = "The checks in front of Assimp copy the readers of Assimp 5.2.5 (which calls itself "
                           "5.2.4). Review every check against the readers of the Assimp this build found, then "
                           "change the version expected here.";

TEST(AssimpVersionTest, TheChecksModelTheAssimpOfTheBuild)
{
    EXPECT_EQ(std::string(ZOLT_ASSIMP_FOUND_VERSION), "5.2.4") << REVIEW;
    const std::string linked = std::to_string(aiGetVersionMajor()) + "." + std::to_string(aiGetVersionMinor()) + "." +
                               std::to_string(aiGetVersionPatch());
    EXPECT_EQ(linked, "5.2.4") << REVIEW;
}

}  // namespace
