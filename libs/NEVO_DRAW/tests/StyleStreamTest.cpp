/*
 * Checks the binary form of styles and the raw stream helpers, mostly against byte strings
 * assembled by hand. A style is stored in levels: the base level with version, visibility and
 * transform comes first, then a derived style's own version and fields. Reading goes through the
 * levels in the same order and stops at the first version that does not match, so the cases look
 * at the return value, the fields and the stream position together. The last test covers
 * destruction of a renderer through its base class.
 */
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NEVO_DRAW/tests/TestSupport.h"
#include "NEVO_DRAW/tests/TestDoubles.h"
#include "ZOLT/src/Color.h"

namespace nevo::draw {
namespace {

using nevo::draw::testing::AppendRaw;

using testing::WidthStyle;

std::string Bytes(const std::vector<unsigned char>& bytes)
{
    // Building from iterators keeps the zero bytes, at which a C string would end.
    return std::string(bytes.begin(), bytes.end());
}


// The base level as laid out: version, visible byte, translation, rotation xyzw, scale.
std::string BaseLevel(std::uint32_t version, unsigned char visible, const glm::vec3& translation)
{
    // Sizes add up to 4 + 1 + 12 + 16 + 12 = 45 bytes, written without padding.
    std::string bytes;
    AppendRaw(bytes, version);
    bytes.push_back(static_cast<char>(visible));
    AppendRaw(bytes, translation);
    AppendRaw(bytes, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    AppendRaw(bytes, glm::vec3(1.0f));
    return bytes;
}

TEST(StyleStreamTest, DefaultStyleWritesTheFortyFiveByteBaseLevel)
{
    Style style;
    std::ostringstream out;
    style.WriteToStream(out);

    // Version 1 in little-endian order, then the visible byte. With the 24 zeros and four floats
    // of 1.0f (0x3F800000) that makes 5 + 24 + 16 = 45 bytes.
    std::vector<unsigned char> expected = {1, 0, 0, 0, 1};
    expected.insert(expected.end(), 24, 0);                 // translation, rotation x y z
    for (int i = 0; i < 4; ++i) {                           // rotation w, scale x y z: 1.0f
        expected.insert(expected.end(), {0x00, 0x00, 0x80, 0x3F});
    }
    EXPECT_EQ(out.str(), Bytes(expected));
}

TEST(StyleStreamTest, ReadingTheBaseLevelRestoresVisibilityAndTransform)
{
    Style style;
    // Both fields start away from the stream's values, so a read that skipped one would be
    // noticed.
    style.visible = false;
    style.transform.SetPosition(glm::vec3(4.0f, 5.0f, 6.0f));
    std::istringstream in(BaseLevel(1, 1, glm::vec3(0.0f)));

    EXPECT_TRUE(style.ReadFromStream(in));
    EXPECT_TRUE(style.visible);
    EXPECT_EQ(style.transform.GetMat4(), glm::mat4(1.0f));
    // Reading must stop right after the base level, because a derived style's own level begins at
    // this byte.
    EXPECT_EQ(in.tellg(), 45);
}

TEST(StyleStreamTest, ChangedCallbackRunsWhenTheTransformIsRead)
{
    int changes = 0;
    Style style;
    style.transform = zolt::Transform([&changes] { ++changes; });
    std::istringstream in(BaseLevel(1, 0, glm::vec3(1.0f, 2.0f, 3.0f)));

    EXPECT_TRUE(style.ReadFromStream(in));
    // Translation, rotation and scale are applied as one change, so a listener is not called with
    // a half-read transform.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(style.transform.GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
}

// A level with another version ends the read; earlier levels stay applied, later fields keep their values.
TEST(StyleStreamTest, VersionRuleAppliesLevelByLevel)
{
    struct Case {
        const char* name;
        std::uint32_t base_version;
        std::uint32_t own_version;
        bool result;
        bool visible;
        float x;
        float width;
        std::streamoff consumed;
    };
    // The consumed counts show where reading stops: 4 is the base version alone, 49 is the base
    // level of 45 plus the own version, and 54 adds the 4-byte width and 1-byte mode. In the last
    // row the base fields are already applied although the result is false.
    const Case cases[] = {
        {"both levels match", 1, WidthStyle::VERSION, true, true, 7.0f, 2.5f, 54},
        {"base level newer", 2, WidthStyle::VERSION, false, false, 0.0f, 9.0f, 4},
        {"base level older", 0, WidthStyle::VERSION, false, false, 0.0f, 9.0f, 4},
        {"own level differs", 1, 4, false, true, 7.0f, 9.0f, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = BaseLevel(c.base_version, 1, glm::vec3(7.0f, 0.0f, 0.0f));
        AppendRaw(bytes, c.own_version);
        AppendRaw(bytes, 2.5f);
        bytes.push_back(5);

        WidthStyle style;
        // Starting values that differ from the stream's make a field left untouched
        // distinguishable from one that was read.
        style.visible = false;
        style.width = 9.0f;
        std::istringstream in(bytes);
        EXPECT_EQ(style.ReadFromStream(in), c.result);
        EXPECT_EQ(style.visible, c.visible);
        EXPECT_EQ(style.transform.GetPosition().x, c.x);
        EXPECT_EQ(style.width, c.width);
        EXPECT_EQ(in.tellg(), c.consumed);
    }
}

TEST(StyleStreamTest, DerivedStyleRoundTrips)
{
    WidthStyle written;
    written.visible = false;
    written.width = 0.25f;
    written.mode = 3;
    written.transform.SetScaling(glm::vec3(2.0f, 3.0f, 4.0f));
    std::stringstream stream;
    written.WriteToStream(stream);
    // The base level, the own version, the width and the one-byte mode.
    EXPECT_EQ(stream.str().size(), 45u + 4u + 4u + 1u);

    WidthStyle read;
    EXPECT_TRUE(read.ReadFromStream(stream));
    EXPECT_FALSE(read.visible);
    EXPECT_EQ(read.width, 0.25f);
    EXPECT_EQ(read.mode, 3);
    EXPECT_EQ(read.transform.GetScaling(), glm::vec3(2.0f, 3.0f, 4.0f));
}

TEST(StyleStreamTest, ShortStreamsNeverFabricateValues)
{
    // No bytes at all: the version cannot be read and matches nothing.
    Style empty_read;
    empty_read.visible = false;
    std::istringstream nothing("");
    // A failed version read has to count as a mismatch, and the fields stay as they were.
    EXPECT_FALSE(empty_read.ReadFromStream(nothing));
    EXPECT_FALSE(empty_read.visible);

    // Both versions present, the derived fields cut off: they keep their values, the read still succeeds.
    std::string bytes = BaseLevel(1, 1, glm::vec3(0.0f));
    AppendRaw(bytes, WidthStyle::VERSION);
    // Two of the width's four bytes: a partial value must not reach the field, and the mode behind
    // it cannot be read either.
    bytes.append("\x01\x02", 2);
    WidthStyle style;
    style.width = 9.0f;
    style.mode = 4;
    std::istringstream in(bytes);
    // True means that the versions matched, not that each field arrived.
    EXPECT_TRUE(style.ReadFromStream(in));
    EXPECT_EQ(style.width, 9.0f);
    EXPECT_EQ(style.mode, 4);
}

TEST(StyleStreamTest, CorruptVisibleByteReadsAsTrue)
{
    Style style;
    style.visible = false;
    // Copying 0x7F straight into a bool would be undefined behaviour, so the byte has to be
    // converted, with nonzero meaning true.
    std::istringstream in(BaseLevel(1, 0x7F, glm::vec3(0.0f)));
    EXPECT_TRUE(style.ReadFromStream(in));
    EXPECT_TRUE(style.visible);
    // The stored flag is a proper bool: writing it back gives the byte 1.
    std::ostringstream out;
    style.WriteToStream(out);
    // Index 4 is the visible byte, right behind the four bytes of the version.
    EXPECT_EQ(out.str()[4], '\x01');
}

TEST(RawStreamTest, ReadAndWriteMoveExactlyTheValuesBytes)
{
    std::stringstream stream;
    // The braces fix the type of each value, and with it the number of bytes written: 1, 8 and 12,
    // the last being three floats.
    std_ext::Write(stream, std::uint8_t{0xAB});
    std_ext::Write(stream, std::uint64_t{0x0102030405060708ull});
    std_ext::Write(stream, zolt::Color3f(0.25f, 0.5f, 1.0f));
    const std::string bytes = stream.str();
    ASSERT_EQ(bytes.size(), 1u + 8u + 12u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xAB);
    EXPECT_EQ(bytes[1], '\x08');  // little-endian

    std::uint8_t small = 0;
    std::uint64_t large = 0;
    zolt::Color3f color;
    // The stream holds no type or size marks, so values must be read back in the order and types
    // they were written.
    std_ext::Read(stream, small);
    std_ext::Read(stream, large);
    std_ext::Read(stream, color);
    EXPECT_EQ(small, 0xAB);
    EXPECT_EQ(large, 0x0102030405060708ull);
    EXPECT_EQ(color.b, 1.0f);
}

// The raw bytes of a std::string object are its internal state, not its text, so the generic
// functions throw and name the function to use instead.
TEST(RawStreamTest, StringsAreRefusedWithTheirOwnFunctionsNamed)
{
    std::string text = "abc";
    std::stringstream stream;
    using ::testing::StrEq;
    using ::testing::ThrowsMessage;
    EXPECT_THAT([&] { std_ext::Write(stream, text); },
                ThrowsMessage<std::invalid_argument>(StrEq(
                    "Function std_ext::Write() cannot be used for writing strings. Use std_ext::WriteString() instead.")));
    EXPECT_THAT([&] { std_ext::Read(stream, text); },
                ThrowsMessage<std::invalid_argument>(StrEq(
                    "Function std_ext::Read() cannot be used for reading strings. Use std_ext::ReadString() instead.")));
    // The refusal comes before any output, so the stream stays empty.
    EXPECT_TRUE(stream.str().empty());
}

TEST(RawStreamTest, StringLengthIsBoundedByTheBytesLeft)
{
    // A corrupt count of four billion in front of three bytes: the text holds only those bytes.
    std::string bytes;
    // The text is preceded by a 32-bit count, here 4294967295, of which only three bytes can be
    // delivered.
    AppendRaw(bytes, std::numeric_limits<std::uint32_t>::max());
    bytes += "xyz";
    std::istringstream in(bytes);
    std::string text;
    EXPECT_NO_THROW(std_ext::ReadString(text, in));
    EXPECT_EQ(text, "xyz");
    // The capacity limit of 131072 shows that memory is not reserved from the claimed count.
    EXPECT_LE(text.capacity(), std::size_t{1} << 17);

    std::stringstream round;
    std_ext::WriteString("title", round);
    std::string back;
    std_ext::ReadString(back, round);
    EXPECT_EQ(back, "title");
}

TEST(RendererTest, DestroyedWholeThroughTheBase)
{
    int destroyed = 0;
    {
        // The pointer has the base type, so the derived destructor, which increments the counter,
        // runs only if the base destructor is virtual. The inner scope ends the renderer's life
        // before the count is checked.
        std::unique_ptr<Renderer> renderer = std::make_unique<testing::WidthRenderer>(&destroyed);
    }
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace nevo::draw
