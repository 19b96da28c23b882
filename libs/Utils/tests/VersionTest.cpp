/*
 * Checks how a version is read from text, refused, written back and ordered.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Utils/Version.h"

namespace {

struct ParseCase {
    const char* text;
    utils::Version expected;
};

TEST(VersionTest, ReadsUpToThreePartsAndFillsMissingOnesWithZero) {
    // A fourth part is dropped, and leading zeros don't switch to octal: "010" is 10, not 8.
    // 4294967295 is the largest 32-bit value.
    const ParseCase cases[] = {
        {"4.6.0", {4, 6, 0}},
        {"4.5", {4, 5, 0}},
        {"3", {3, 0, 0}},
        {"", {0, 0, 0}},
        {"1.2.3.4", {1, 2, 3}},
        {"4294967295.0.7", {4294967295u, 0, 7}},
        {"010.02.3", {10, 2, 3}},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(utils::Version(c.text), c.expected) << c.text;
    }
}

TEST(VersionTest, RefusesPartsThatAreNotUnsignedNumbers) {
    // One bad part refuses the whole text, including the nothing after the last dot in "4.6.";
    // 4294967296 is one past the 32-bit range.
    const char* cases[] = {"4.x", "a", "-1.0", "4..0", "4.6.", " 4.6", "4.6 (Core)", "4294967296"};
    for (const char* text : cases) {
        EXPECT_THROW(utils::Version{std::string(text)}, std::invalid_argument) << text;
    }
}

TEST(VersionTest, WritesMajorMinorPatchJoinedByDots) {
    EXPECT_EQ(utils::Version(4, 6, 0).ToString(), "4.6.0");
    EXPECT_EQ(utils::Version("12.0.31").ToString(), "12.0.31");
}

TEST(VersionTest, OrdersByMajorThenMinorThenPatch) {
    // Must stay strictly ascending: the loops compare each entry with all entries, itself
    // included, and expect `<` exactly when i < j.
    const utils::Version ascending[] = {{0, 0, 0}, {0, 0, 9}, {0, 1, 0}, {3, 9, 9}, {4, 5, 0}, {4, 5, 1}, {4, 6, 0}};
    for (std::size_t i = 0; i < std::size(ascending); ++i) {
        for (std::size_t j = 0; j < std::size(ascending); ++j) {
            EXPECT_EQ(ascending[i] < ascending[j], i < j) << ascending[i].ToString() << " " << ascending[j].ToString();
        }
    }
}

}  // namespace
