/*
 * Pins down how the byte, float and hex-text colour types behave: memory layout, defaults,
 * conversions in each direction, arithmetic, mixing and comparison, then checks the named palette
 * against its byte values. Much of it is table-driven: a struct holds an input with its expected
 * results, and one test loops over the rows with the row name in the trace. Byte results go
 * through SameBytes or the byte types' exact comparison, while whole float colours are compared
 * with operator==, which tolerates tiny differences. Conversions from float to bytes truncate, and
 * several expected values in the tables depend on that.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "ZOLT/src/Color.h"
#include "ZOLT/src/ColorPalette.h"

namespace zolt {
namespace {

::testing::AssertionResult SameBytes(const Color4b& actual, const Color4b& expected) {
    // The failure text casts each channel to int because an 8-bit channel would otherwise be
    // streamed as a character.
    if (actual.r == expected.r && actual.g == expected.g && actual.b == expected.b && actual.a == expected.a)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ", " << int(actual.a) << ") expected (" << int(expected.r) << ", "
                                         << int(expected.g) << ", " << int(expected.b) << ", " << int(expected.a) << ")";
}

// The sizes leave no room for padding, so a vector of colours can be read as one flat run of
// channels.
TEST(ColorLayout, ChannelsArePackedForUpload) {
    static_assert(sizeof(Color3b) == 3 && sizeof(Color4b) == 4, "byte colours must be packed");
    static_assert(sizeof(Color3f) == 12 && sizeof(Color4f) == 16, "float colours must be packed");
    static_assert(std::is_trivially_copyable_v<Color3f> && std::is_trivially_copyable_v<Color4b>,
                  "colours are copied as raw bytes");
    const std::vector<Color3f> colors{{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
    // The pointer starts at the first colour's red, so index 3 lands on the second colour's red
    // (0.4) and index 5 on its blue (0.6).
    const float* channels = colors[0].GetPtr();
    EXPECT_FLOAT_EQ(channels[3], 0.4f);
    EXPECT_FLOAT_EQ(channels[5], 0.6f);
    const Color4b bytes(9, 8, 7, 6);
    EXPECT_EQ(bytes.GetPtr()[3], 6);
}

// Types with alpha start opaque: 255 as a byte, 1 as a float, FF as text. A three-channel colour
// gains the same full alpha when it is widened.
TEST(ColorDefaults, AreBlackAndOpaque) {
    EXPECT_TRUE(SameBytes(Color4b(Color3b()), {0, 0, 0, 255}));
    EXPECT_TRUE(SameBytes(Color4b(), {0, 0, 0, 255}));
    EXPECT_EQ(Color3f(), Color3f(0, 0, 0));
    EXPECT_EQ(Color4f(), Color4f(0, 0, 0, 1));
    EXPECT_STREQ(Color3hex().GetPtr(), "000000");
    EXPECT_STREQ(Color4hex().GetPtr(), "000000FF");
}

// Converting back truncates, so a product landing just under its byte would return one lower.
// Rounding differs from value to value, hence the loop over all 256.
TEST(ColorConversion, EveryByteSurvivesTheTripThroughFloat) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        const Color3f asFloat(Color3b(byte, byte, byte));
        // Compared exactly, so the expected value has to be a multiplication by the reciprocal
        // too; dividing by 255 can differ in the last bit.
        EXPECT_EQ(asFloat.r, static_cast<float>(value) * (1.0f / 255.0f));
        const Color3b back(asFloat);
        EXPECT_EQ(back.r, byte) << value;
        EXPECT_TRUE(SameBytes(Color4b(Color4f(Color4b(byte, 0, 255, byte))), {byte, 0, 255, byte}));
    }
}

// One float colour and the bytes it must become. The three-channel checks reuse the same row,
// ignoring its alpha and expecting 255 in its place.
struct FloatToBytesCase {
    const char* name;
    Color4f source;
    Color4b expected;
};

// A channel is scaled by 255 and its fraction dropped: 0.5 gives 127.5 and so 127, 0.999 gives
// 254.7 and so 254, 0.0039 gives 0.99 and so 0. Casting NaN or an out-of-range float to a byte is
// undefined in C++, so those rows need handling before the cast.
const FloatToBytesCase floatToBytesCases[] = {
    {"HalfIsTruncatedNotRounded", {0.5f, 1.0f, 0.0f, 0.5f}, {127, 255, 0, 127}},
    {"JustBelowOneIsNotWhite", {0.999f, 0.0039f, 0.0f, 1.0f}, {254, 0, 0, 255}},
    // Out-of-range channels saturate instead of wrapping around to dark values.
    {"AboveOneSaturates", {1.01f, 2.0f, 1e30f, 1.5f}, {255, 255, 255, 255}},
    {"NegativeSaturates", {-0.01f, -1.0f, -1e30f, -2.0f}, {0, 0, 0, 0}},
    {"NotANumberIsZero", {std::numeric_limits<float>::quiet_NaN(), 0.2f, std::numeric_limits<float>::infinity(), 0.0f},
     {0, 51, 255, 0}},
};

TEST(ColorConversion, FloatToBytesTruncatesAndSaturates) {
    for (const auto& c : floatToBytesCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameBytes(Color4b(c.source), c.expected));
        const Color3b three(c.source);
        EXPECT_TRUE(SameBytes(Color4b(three), {c.expected.r, c.expected.g, c.expected.b, 255}));
        EXPECT_TRUE(SameBytes(Color4b(Color3f(c.source)), {c.expected.r, c.expected.g, c.expected.b, 255}));
    }
}

// Dropping alpha does not scale the other channels: the fully transparent (255, 0, 51, 0) still
// becomes (1, 0, 0.2). Widening fills in full alpha unless one is passed, as with 0.25 here.
TEST(ColorConversion, AlphaIsDroppedOrCompleted) {
    EXPECT_TRUE(SameBytes(Color4b(Color3b(Color4b(1, 2, 3, 4))), {1, 2, 3, 255}));
    EXPECT_EQ(Color4f(Color3b(255, 0, 51)), Color4f(1, 0, 0.2f, 1));
    EXPECT_EQ(Color3f(Color4b(255, 0, 51, 0)), Color3f(1, 0, 0.2f));
    EXPECT_EQ(Color4f(Color3f(0.1f, 0.2f, 0.3f), 0.25f), Color4f(0.1f, 0.2f, 0.3f, 0.25f));
    EXPECT_EQ(Color3f(Color4f(0.1f, 0.2f, 0.3f, 0.0f)), Color3f(0.1f, 0.2f, 0.3f));
}

// A text given to the constructors, with the digits the six-character and eight-character types
// must then hold.
struct HexTextCase {
    const char* name;
    const char* text;
    const char* constructed3;
    const char* constructed4;
};

// The constructor skips at most one leading hash, upper-cases letters and stops at its own length.
// In "##12345678" the second hash is therefore kept as a character and uses up a place, leaving
// room for only five or seven digits.
const HexTextCase hexTextCases[] = {
    {"HashSkippedAndUpperCased", "#ff8000", "FF8000", "FF8000FF"},
    {"WithoutHash", "a1b2c3d4", "A1B2C3", "A1B2C3D4"},
    {"OnlyOneHashSkipped", "##12345678", "#12345", "#1234567"},
    {"ExtraCharactersIgnored", "0102030405", "010203", "01020304"},
    // A short text keeps the default digits where it ends instead of reading past it.
    {"ShortTextKeepsDefaults", "#ab", "AB0000", "AB0000FF"},
    {"EmptyText", "", "000000", "000000FF"},
    {"NullText", nullptr, "000000", "000000FF"},
};

TEST(ColorHex, ConstructorFromText) {
    for (const auto& c : hexTextCases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(Color3hex(c.text).GetPtr(), c.constructed3);
        EXPECT_STREQ(Color4hex(c.text).GetPtr(), c.constructed4);
    }
}

// Unlike the constructor, assignment neither skips a hash nor changes case. "#ff8000" has seven
// characters, so the six-character type keeps the hash and loses the last digit.
TEST(ColorHex, AssignmentCopiesCharactersAsTheyAre) {
    Color3hex three;
    three = "#ff8000";
    EXPECT_STREQ(three.GetPtr(), "#ff800");
    three = "ff8000";
    EXPECT_STREQ(three.GetPtr(), "ff8000");
    // Hex colours compare as text, so lower and upper case differ here although both read as the
    // same bytes on the next line.
    EXPECT_NE(three, Color3hex("ff8000"));
    EXPECT_EQ(Color3b(three), Color3b(Color3hex("ff8000")));
    // The places after a short text return to the defaults and do not keep earlier digits;
    // otherwise this would read "ab8000".
    three = "ab";
    EXPECT_STREQ(three.GetPtr(), "ab0000");

    Color4hex four;
    four = "a1b2c3d4e5";
    EXPECT_STREQ(four.GetPtr(), "a1b2c3d4");
    four = "#1";
    EXPECT_STREQ(four.GetPtr(), "#10000FF");
}

// Characters placed in a hex colour and the bytes they must be read as, for the six-digit and the
// eight-digit type.
struct HexNumberCase {
    const char* name;
    const char* text3;
    Color3b expected3;
    const char* text4;
    Color4b expected4;
};

// The whole text is read as one number up to the first character that is no digit, so missing
// digits shift the value right: "12345Z" is 0x012345, giving 01, 23, 45 and not 12, 34, 50.
// "FF000080" exceeds 0x7FFFFFFF, so it would not fit a signed 32-bit integer; its lowest byte is
// alpha.
const HexNumberCase hexNumberCases[] = {
    {"Plain", "FF8000", {255, 128, 0}, "FF000080", {255, 0, 0, 128}},
    {"StopsAtFirstNonDigit", "12345Z", {0x01, 0x23, 0x45}, "1234567Z", {0x01, 0x23, 0x45, 0x67}},
    {"NoDigitsIsBlack", "GGGGGG", {0, 0, 0}, "GGGGGGGG", {0, 0, 0, 0}},
    {"LeadingSpaceAccepted", " 00A0B", {0x00, 0x0A, 0x0B}, " 00A0B0C", {0x00, 0x0A, 0x0B, 0x0C}},
};

TEST(ColorHex, TextReadAsBase16Number) {
    for (const auto& c : hexNumberCases) {
        SCOPED_TRACE(c.name);
        // The texts are assigned, not constructed, so the characters arrive unchanged, leading
        // space included.
        Color3hex three;
        three = c.text3;
        Color4hex four;
        four = c.text4;
        EXPECT_EQ(Color3b(three), c.expected3);
        EXPECT_TRUE(SameBytes(Color4b(three), Color4b(c.expected3)));
        EXPECT_EQ(Color3f(three), Color3f(c.expected3));
        EXPECT_EQ(Color4f(three), Color4f(c.expected3));
        EXPECT_TRUE(SameBytes(Color4b(four), c.expected4));
        EXPECT_EQ(Color3b(four), Color3b(c.expected4));
        EXPECT_EQ(Color3f(four), Color3f(c.expected4));
        EXPECT_EQ(Color4f(four), Color4f(c.expected4));
    }
}

// Each byte prints as two upper-case digits with its leading zero, so 1 becomes "01". Floats
// follow the same truncation as the byte types: 0.5 becomes 127, printed as 7F.
TEST(ColorHex, PrintedFromNumbers) {
    EXPECT_STREQ(Color4hex(Color3b(1, 2, 3)).GetPtr(), "010203FF");
    EXPECT_STREQ(Color3hex(Color3b(1, 2, 3)).GetPtr(), "010203");
    EXPECT_STREQ(Color4hex(Color4b(0xAB, 0xCD, 0xEF, 0x12)).GetPtr(), "ABCDEF12");
    EXPECT_STREQ(Color3hex(Color4b(0xAB, 0xCD, 0xEF, 0x12)).GetPtr(), "ABCDEF");
    EXPECT_STREQ(Color3hex(Color3f(0.5f, 1.0f, 0.0f)).GetPtr(), "7FFF00");
    EXPECT_STREQ(Color3hex(Color4f(0.5f, 1.0f, 0.0f, 0.0f)).GetPtr(), "7FFF00");
    EXPECT_STREQ(Color4hex(Color3f(0.5f, 1.0f, 0.0f)).GetPtr(), "7FFF00FF");
    EXPECT_STREQ(Color4hex(Color4f(0.5f, 1.0f, 0.0f, 0.0f)).GetPtr(), "7FFF0000");
    EXPECT_STREQ(Color3hex(Color4hex("A1B2C3D4")).GetPtr(), "A1B2C3");
    EXPECT_STREQ(Color4hex(Color3hex("a1b2c3")).GetPtr(), "A1B2C3FF");
}

// Sums stop at 255, alpha included. With wrap-around, 200 + 100 would give 44 and 250 + 10 would
// give 4.
TEST(ColorArithmetic, ByteSumSaturates) {
    EXPECT_EQ(Color3b(200, 100, 0) + Color3b(100, 100, 0), Color3b(255, 200, 0));
    EXPECT_EQ(Color3b(17, 34, 51) + Color3b(), Color3b(17, 34, 51));
    Color4b sum(250, 1, 2, 200);
    sum += Color4b(10, 1, 2, 100);
    EXPECT_TRUE(SameBytes(sum, {255, 2, 4, 255}));
    Color3b accumulated(1, 1, 1);
    accumulated += Color3b(254, 0, 255);
    EXPECT_EQ(accumulated, Color3b(255, 1, 255));
}

TEST(ColorArithmetic, FloatSumAndProductClamp) {
    EXPECT_EQ(Color3f(0.8f, 0.5f, 0.0f) + Color3f(0.5f, 0.2f, 0.0f), Color3f(1.0f, 0.7f, 0.0f));
    EXPECT_EQ(Color4f(0.8f, -0.5f, 0.1f, 0.9f) + Color4f(0.5f, 0.2f, 0.1f, 0.9f), Color4f(1.0f, 0.0f, 0.2f, 1.0f));
    EXPECT_EQ(2.0f * Color4f(0.4f, 0.6f, 0.0f, 0.75f), Color4f(0.8f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(Color4f(0.4f, 0.6f, 0.0f, 0.75f) * 2.0f, Color4f(0.8f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(-1.0f * Color3f(0.4f, 0.6f, 0.0f), Color3f(0, 0, 0));
    EXPECT_EQ(Color3f(0.4f, 0.6f, 0.2f) * 0.5f, Color3f(0.2f, 0.3f, 0.1f));
    Color3f scaled(0.4f, 0.6f, 0.2f);
    scaled *= 3.0f;
    EXPECT_EQ(scaled, Color3f(1.0f, 1.0f, 0.6f));
    Color4f scaled4(0.4f, 0.6f, 0.2f, 0.1f);
    scaled4 *= 0.5f;
    EXPECT_EQ(scaled4, Color4f(0.2f, 0.3f, 0.1f, 0.05f));
    Color3f summed(0.1f, 0.1f, 0.1f);
    summed += Color3f(0.2f, 0.95f, -0.5f);
    EXPECT_EQ(summed, Color3f(0.3f, 1.0f, 0.0f));
}

// Two colours, the factor t between them and the mixed bytes, where t = 0 gives from and t = 1
// gives to.
struct ByteMixCase {
    const char* name;
    Color4b from;
    Color4b to;
    float t;
    Color4b expected;
};

const ByteMixCase byteMixCases[] = {
    {"HalfwayUpTruncates", {0, 0, 0, 0}, {255, 255, 255, 255}, 0.5f, {127, 127, 127, 127}},
    {"HalfwayDownTruncates", {255, 0, 0, 255}, {0, 0, 0, 255}, 0.5f, {127, 0, 0, 255}},
    {"ZeroKeepsThis", {10, 20, 30, 40}, {200, 100, 0, 0}, 0.0f, {10, 20, 30, 40}},
    {"OneGivesOther", {10, 20, 30, 40}, {200, 100, 0, 0}, 1.0f, {200, 100, 0, 0}},
    // Factors outside [0, 1] extrapolate and saturate at the byte range.
    {"BeyondOneSaturates", {100, 200, 50, 0}, {200, 100, 60, 255}, 3.0f, {255, 0, 80, 255}},
    {"BelowZeroSaturates", {100, 200, 50, 0}, {200, 100, 60, 255}, -1.0f, {0, 255, 40, 0}},
};

TEST(ColorArithmetic, ByteMix) {
    for (const auto& c : byteMixCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameBytes(c.from.Mix(c.to, c.t), c.expected));
        EXPECT_EQ(Color3b(c.from).Mix(Color3b(c.to), c.t), Color3b(c.expected));
    }
}

TEST(ColorArithmetic, FloatMixAndInterpolate) {
    const Color3f a(0.2f, 0.4f, 1.0f);
    const Color3f b(0.6f, 0.0f, 1.0f);
    EXPECT_EQ(a.Mix(b, 0.25f), Color3f(0.3f, 0.3f, 1.0f));
    EXPECT_EQ(Interpolate(a, b, 0.0f), a);
    EXPECT_EQ(Interpolate(a, b, 1.0f), b);
    // Not clamped.
    EXPECT_EQ(Interpolate(a, b, 2.0f), Color3f(1.0f, -0.4f, 1.0f));
    EXPECT_EQ(Color4f(0, 0, 0, 0).Mix(Color4f(1, 0.5f, 0.25f, 1), 0.5f), Color4f(0.5f, 0.25f, 0.125f, 0.5f));
}

// An offset added to one channel, and whether the colours still count as equal. The rows place the
// tolerance between 5e-7 and 2e-6 in both directions.
struct FloatCompareCase {
    float offset;
    bool equal;
};

const FloatCompareCase floatCompareCases[] = {{0.0f, true}, {5e-7f, true}, {-5e-7f, true}, {2e-6f, false},
                                              {-2e-6f, false}};

TEST(ColorComparison, FloatChannelsWithinTolerance) {
    for (const auto& c : floatCompareCases) {
        SCOPED_TRACE(c.offset);
        const Color3f base(0.5f, 0.25f, 0.75f);
        const Color4f base4(0.5f, 0.25f, 0.75f, 0.5f);
        // Each of the four checks shifts a different channel (red, blue, alpha, green), so a
        // comparison that skipped one of them would fail on the larger offsets.
        EXPECT_EQ(base == Color3f(0.5f + c.offset, 0.25f, 0.75f), c.equal);
        EXPECT_EQ(base != Color3f(0.5f, 0.25f, 0.75f + c.offset), !c.equal);
        EXPECT_EQ(base4 == Color4f(0.5f, 0.25f, 0.75f, 0.5f + c.offset), c.equal);
        EXPECT_EQ(base4 != Color4f(0.5f, 0.25f + c.offset, 0.75f, 0.5f), !c.equal);
    }
}

// Bytes have no tolerance: a difference of 1 in a single channel, alpha included, makes two
// colours unequal.
TEST(ColorComparison, BytesAndTextsExactly) {
    EXPECT_EQ(Color4b(1, 2, 3, 4), Color4b(1, 2, 3, 4));
    EXPECT_NE(Color4b(1, 2, 3, 4), Color4b(1, 2, 3, 5));
    EXPECT_NE(Color3b(1, 2, 3), Color3b(1, 2, 4));
    EXPECT_EQ(Color4hex("#a1b2c3d4"), Color4hex("A1B2C3D4"));
    Color4hex lower;
    lower = "a1b2c3d4";
    EXPECT_NE(lower, Color4hex("A1B2C3D4"));
    EXPECT_EQ(Color4b(lower), Color4b(Color4hex("A1B2C3D4")));
}

// A named float colour and the bytes it stands for.
struct PaletteEntry {
    const char* name;
    Color3f color;
    Color3b bytes;
};

const PaletteEntry palette[] = {
    {"BLACK", COLOR_BLACK, {0, 0, 0}},
    {"GRAY_10", COLOR_GRAY_10, {26, 26, 26}},
    {"GRAY_20", COLOR_GRAY_20, {51, 51, 51}},
    {"GRAY_30", COLOR_GRAY_30, {77, 77, 77}},
    {"GRAY_40", COLOR_GRAY_40, {102, 102, 102}},
    {"GRAY_50", COLOR_GRAY_50, {128, 128, 128}},
    {"GRAY", COLOR_GRAY, {128, 128, 128}},
    {"GRAY_60", COLOR_GRAY_60, {153, 153, 153}},
    {"GRAY_70", COLOR_GRAY_70, {179, 179, 179}},
    {"GRAY_80", COLOR_GRAY_80, {204, 204, 204}},
    {"GRAY_90", COLOR_GRAY_90, {230, 230, 230}},
    {"WHITE", COLOR_WHITE, {255, 255, 255}},
    {"RED", COLOR_RED, {255, 0, 0}},
    {"GREEN", COLOR_GREEN, {0, 255, 0}},
    {"BLUE", COLOR_BLUE, {0, 0, 255}},
    {"CRIMSON", COLOR_CRIMSON, {214, 44, 54}},
    {"RASPBERRY", COLOR_RASPBERRY, {211, 19, 90}},
    {"SALMON", COLOR_SALMON, {250, 128, 114}},
    {"PINK", COLOR_PINK, {242, 131, 166}},
    {"PLUM", COLOR_PLUM, {148, 14, 112}},
    {"ORANGE", COLOR_ORANGE, {255, 150, 73}},
    {"AMBER", COLOR_AMBER, {242, 172, 41}},
    {"GOLD", COLOR_GOLD, {255, 215, 0}},
    {"YELLOW", COLOR_YELLOW, {252, 223, 78}},
    {"CREAM", COLOR_CREAM, {255, 252, 209}},
    {"HONEYDEW", COLOR_HONEYDEW, {243, 255, 226}},
    {"LIME", COLOR_LIME, {83, 252, 20}},
    {"LIGHT_GREEN", COLOR_LIGHT_GREEN, {80, 220, 100}},
    {"DARK_GREEN", COLOR_DARK_GREEN, {31, 140, 69}},
    {"TEAL", COLOR_TEAL, {23, 150, 164}},
    {"AQUAMARINE", COLOR_AQUAMARINE, {85, 203, 199}},
    {"TURQUOISE", COLOR_TURQUOISE, {0, 245, 255}},
    {"SKY_BLUE", COLOR_SKY_BLUE, {5, 157, 255}},
    {"STEEL_BLUE", COLOR_STEEL_BLUE, {34, 83, 120}},
    {"NAVY", COLOR_NAVY, {4, 59, 106}},
};

// Channels are compared one by one as plain floats, which is exact; comparing whole Color3f values
// would let small deviations pass.
TEST(ColorPalette, EntriesAreTheirBytesDividedBy255) {
    for (const auto& entry : palette) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.color.r, static_cast<float>(entry.bytes.r) * (1.0f / 255.0f));
        EXPECT_EQ(entry.color.g, static_cast<float>(entry.bytes.g) * (1.0f / 255.0f));
        EXPECT_EQ(entry.color.b, static_cast<float>(entry.bytes.b) * (1.0f / 255.0f));
        EXPECT_EQ(Color3b(entry.color), entry.bytes);
    }
    // The count covers this table only. A colour added to the palette header is checked only once
    // it has a row here, and then this number must change too.
    EXPECT_EQ(std::size(palette), 35u);
    EXPECT_EQ(COLOR_WHITE.r, 1.0f);
    EXPECT_EQ(COLOR_WHITE.b, 1.0f);
    EXPECT_EQ(COLOR_BLACK.g, 0.0f);
    EXPECT_EQ(COLOR_GRAY_50, COLOR_GRAY);
}

}  // namespace
}  // namespace zolt
