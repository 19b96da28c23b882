// The checks in front of Assimp (PLY, COLLADA, BVH, the scene checks) walk the files as the readers of
// Debian's Assimp 5.2.5 package (5.2.5~ds0-1) do, and refuse what those readers would read wrong: another
// Assimp may read otherwise. That package calls itself 5.2.4, in its build files and in its library alike,
// so the version is all this test can hold the build to: an Assimp 5.2.4 would pass it too.

#include <gtest/gtest.h>

#include <string>

#include <assimp/version.h>

namespace {

const char* const REVIEW = "The checks in front of Assimp copy the readers of Debian's Assimp 5.2.5 package, which "
                           "reports itself as 5.2.4. Review every check against the readers of the Assimp this build "
                           "found, then change the version expected here.";

TEST(AssimpVersionTest, TheChecksModelTheAssimpOfTheBuild)
{
    EXPECT_EQ(std::string(ZOLT_ASSIMP_FOUND_VERSION), "5.2.4") << REVIEW;
    const std::string linked = std::to_string(aiGetVersionMajor()) + "." + std::to_string(aiGetVersionMinor()) + "." +
                               std::to_string(aiGetVersionPatch());
    EXPECT_EQ(linked, "5.2.4") << REVIEW;
}

}  // namespace
