// The C locale's whitespace, by which zolt's checks split words and nevo trims numbers: the same bytes as
// the C library's isspace under "C", whatever locale the host has set.

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string_view>

#include "Utils/CLocaleSpace.h"

namespace {

// Every byte, against the C library itself (a test program runs in "C" until it sets another locale).
TEST(CLocaleSpaceTest, HoldsTheBytesIsspaceGivesUnderC) {
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(utils::IsCLocaleSpace(static_cast<char>(byte)), std::isspace(byte) != 0) << "byte " << byte;
    }
}

TEST(CLocaleSpaceTest, TrimsEitherEndOnly) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"1.5", "1.5"},
        {"\v 1.5 \f", "1.5"},
        {"\r\n1 5\t\n", "1 5"},
        {"\xa0" "1\xa0", "\xa0" "1\xa0"},  // a no-break space in Latin-1 is no C whitespace
        {std::string_view("\0 1", 3), std::string_view("\0 1", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(utils::TrimCLocaleSpace(c.text), c.trimmed) << c.text;
}

}  // namespace
