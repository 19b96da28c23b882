// Whole unsigned decimal numbers in text from outside: digits only, within the type, or refused with the
// value left as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ZOLT/src/io/internal/DecimalText.h"

namespace {

template <typename Number>
struct Case {
    std::string text;
    bool read;
    Number value;  // when read
};

template <typename Number>
void ExpectParsed(const Case<Number>& test)
{
    SCOPED_TRACE("\"" + test.text + "\"");
    constexpr Number untouched = 7;
    Number value = untouched;
    EXPECT_EQ(zolt::io::ParseDecimal(test.text, value), test.read);
    EXPECT_EQ(value, test.read ? test.value : untouched);
}

TEST(DecimalTextTest, OnlyWholeDigitsWithinTheTypeAreRead)
{
    const Case<std::uint32_t> cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"0042", true, 42},
        {"4294967295", true, 4294967295u},
        // Past the type: refused, never wrapped.
        {"4294967296", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"+1", false, 0},
        {"-1", false, 0},
        {"-0", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1\n", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"1.0", false, 0},
        {"١", false, 0},  // a digit of another script
        {std::string("1\0" "2", 3), false, 0},
    };
    for (const auto& test : cases) ExpectParsed(test);
}

TEST(DecimalTextTest, SixtyFourBitsReachTheirMaximum)
{
    const Case<std::uint64_t> cases[] = {
        {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 0},
        {"4294967296", true, 4294967296u},
    };
    for (const auto& test : cases) ExpectParsed(test);
}

}  // namespace
