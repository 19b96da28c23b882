// The stable hash and the plain name parts that name settings folders and state files: any change to
// either moves every user's settings out of reach.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "Utils/StableFileName.h"

namespace {

// Published FNV-1a 64 values: another hash (std::hash, a 32-bit one) gives other numbers. The names with
// bytes of 0x80 and above (values from an independent implementation that reads bytes unsigned) catch a
// hash that sign-extends them, as a plain char on most platforms would.
TEST(StableFileNameTest, HashKeepsItsKnownValues) {
    struct Case {
        std::string_view text;
        std::uint64_t hash;
        const char* hashText;
    };
    const Case cases[] = {
        {"", 0xcbf29ce484222325ull, "cbf29ce484222325"},
        {"a", 0xaf63dc4c8601ec8cull, "af63dc4c8601ec8c"},
        {"foobar", 0x85944171f73967e8ull, "85944171f73967e8"},
        {"\xc3\xa9", 0x0ac21707b7181e01ull, "0ac21707b7181e01"},  // "é" in UTF-8
        {"\xe9", 0xaf64644c8602d3a4ull, "af64644c8602d3a4"},      // "é" in Latin-1
        {"scan\xff.obj", 0xfa316a5b6f2b3776ull, "fa316a5b6f2b3776"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utils::StableHash64(c.text), c.hash) << c.text;
        std::string text = "prefix-";
        utils::AppendStableHashText(text, utils::StableHash64(c.text));
        EXPECT_EQ(text, std::string("prefix-") + c.hashText) << c.text;
    }
    // Pieces hashed in turn give the hash of the whole.
    EXPECT_EQ(utils::StableHash64("bar", utils::StableHash64("foo")), 0x85944171f73967e8ull);
}

TEST(StableFileNameTest, PlainNamePartKeepsOnlyPlainBytesUpToItsLength) {
    struct Case {
        std::string name;
        std::size_t maxBytes;
        bool keepDots;
        std::string part;
    };
    const Case cases[] = {
        {"Scan-01_b.obj", 64, true, "Scan-01_b.obj"},
        {"Scan-01_b.obj", 64, false, "Scan-01_b_obj"},
        {"../a b/c\\d:e", 64, true, ".._a_b_c_d_e"},
        {"../a b/c\\d:e", 64, false, "___a_b_c_d_e"},
        {"\xc3\xa9t\xc3\xa9\xff", 64, true, "__t___"},
        {"abcdef", 4, true, "abcd"},
        {"", 4, true, ""},
    };
    for (const Case& c : cases) {
        std::string text = "x/";
        utils::AppendPlainNamePart(text, c.name, c.maxBytes, c.keepDots);
        EXPECT_EQ(text, "x/" + c.part) << c.name << " " << c.keepDots;
    }
}

}  // namespace
