// Byte layouts of the element renderers' styles: each own level after the 45-byte base level, the
// version rule, and round trips of changed fields.

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "NEVO_DRAW/src/FrustumStyle.h"
#include "NEVO_DRAW/src/GraphStyle.h"
#include "NEVO_DRAW/src/ImageStyle.h"
#include "NEVO_DRAW/src/LineFieldStyle.h"
#include "NEVO_DRAW/tests/TestSupport.h"
#include "ZOLT/src/ColorPalette.h"

namespace nevo::draw {
namespace {

using nevo::draw::testing::AppendRaw;

// The own level starts at this offset with its four-byte version. OwnLevel and WithOwnVersion both
// cut here, so a change to the base level's layout has to change this number too.
constexpr std::size_t BASE_LEVEL_BYTES = 45;

// The string keeps zero bytes, so its size is exactly the number of bytes written.
std::string Written(Style& style)
{
    std::ostringstream out;
    style.WriteToStream(out);
    return out.str();
}

// The own level of a written style: everything after the base level.
std::string OwnLevel(Style& style)
{
    return Written(style).substr(BASE_LEVEL_BYTES);
}

// The written bytes of a style with its own level's version replaced.
std::string WithOwnVersion(Style& style, std::uint32_t version)
{
    std::string bytes = Written(style);
    // Offset 45 is not aligned for a 32-bit value, so the version is copied bytewise instead of
    // being assigned through a cast pointer. The length stays the same.
    std::memcpy(&bytes[BASE_LEVEL_BYTES], &version, sizeof(version));
    return bytes;
}

// Adds the three channels as separate floats, 12 bytes in all, so the expectation does not depend
// on how Color3f is laid out.
void AppendColor(std::string& bytes, const zolt::Color3f& color)
{
    AppendRaw(bytes, color.r);
    AppendRaw(bytes, color.g);
    AppendRaw(bytes, color.b);
}

// The expected bytes are put together field by field, and their size is checked before the
// comparison. A slip in the expectation thus fails on the size line, and a changed writer on the
// line after it.
TEST(LineAndScreenStyleStreamTest, DefaultOwnLevelsByteForByte)
{
    const zolt::Color3f grey{zolt::Color3b{128, 128, 128}};

    LineFieldStyle lines;
    std::string lineLevel;
    AppendRaw(lineLevel, std::uint32_t{1});
    // The length is passed because the literal holds zero bytes, at which a plain C string would
    // end.
    lineLevel += std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8);
    AppendRaw(lineLevel, std::uint32_t{0});
    AppendColor(lineLevel, grey);
    AppendRaw(lineLevel, 1.0f);
    // Version 4, the eight bytes, 4 more, colour 12 and width 4 make 32.
    EXPECT_EQ(lineLevel.size(), 32u);
    EXPECT_EQ(OwnLevel(lines), lineLevel);

    GraphStyle graph;
    std::string graphLevel;
    AppendRaw(graphLevel, std::uint32_t{0});
    AppendColor(graphLevel, zolt::Color3f{zolt::Color3b{153, 153, 153}});
    AppendColor(graphLevel, zolt::Color3f{zolt::Color3b{255, 215, 0}});
    for (std::int32_t field : {2, 5, 50, 50, 250, 250}) {
        AppendRaw(graphLevel, field);
    }
    graphLevel += std::string(56, '\0');
    AppendRaw(graphLevel, std::uint32_t{0});  // empty title
    // 4 + 12 + 12 + 6 * 4 + 56 + 4 = 112. An empty title is only its count of zero, with no
    // characters after it, so the count is the last thing in the stream.
    EXPECT_EQ(graphLevel.size(), 112u);
    EXPECT_EQ(OwnLevel(graph), graphLevel);

    ImageStyle image;
    std::string imageLevel;
    AppendRaw(imageLevel, std::uint32_t{2});
    imageLevel += std::string("\x01\x01\x00\x00\x00\x01\x01\x01\x01", 9);  // fit, aspect, nearest, mirror, channels
    AppendRaw(imageLevel, glm::vec4(0.0f));
    AppendRaw(imageLevel, glm::vec4(1.0f));
    imageLevel += std::string("\x00\x00", 2);
    // 4 + 9 + 16 + 16 + 2 = 47; each flag takes a single byte, with no padding before the vectors.
    EXPECT_EQ(imageLevel.size(), 47u);
    EXPECT_EQ(OwnLevel(image), imageLevel);

    FrustumStyle frustum;
    std::string frustumLevel;
    AppendRaw(frustumLevel, std::uint32_t{0});
    AppendRaw(frustumLevel, 1.0f);
    AppendColor(frustumLevel, grey);
    AppendColor(frustumLevel, grey);
    frustumLevel.push_back('\x01');
    AppendColor(frustumLevel, grey);
    // 4 + 4 + 12 + 12 + 1 + 12 = 45. That this equals BASE_LEVEL_BYTES is chance; the two numbers
    // change independently.
    EXPECT_EQ(frustumLevel.size(), 45u);
    EXPECT_EQ(OwnLevel(frustum), frustumLevel);
}

// The changed own fields get values other than their defaults, since a field that the reader
// skipped would otherwise still compare equal. Each style is read into a fresh object for the same
// reason.
TEST(LineAndScreenStyleStreamTest, ChangedFieldsRoundTrip)
{
    LineFieldStyle lines;
    lines.visible = false;
    lines.lineWidth = 3.5f;
    lines.colorMode = 2;
    lines.color = zolt::COLOR_TEAL;
    lines.userColorBuffer = 7;
    std::istringstream lineBytes(Written(lines));
    LineFieldStyle linesRead;
    ASSERT_TRUE(linesRead.ReadFromStream(lineBytes));
    EXPECT_FALSE(linesRead.visible);
    EXPECT_EQ(linesRead.lineWidth, 3.5f);
    EXPECT_EQ(linesRead.colorMode, 2u);
    EXPECT_EQ(linesRead.color, zolt::COLOR_TEAL);
    EXPECT_EQ(linesRead.userColorBuffer, 7u);

    GraphStyle graph;
    graph.title = "Residuals per frame";
    graph.gridColor = zolt::COLOR_NAVY;
    graph.curveColor = zolt::COLOR_LIME;
    graph.lineWidth = 4;
    // Zero is an accepted size and must come back as 0, not be replaced by the default of 5.
    graph.pointSize = 0;
    graph.rect = geom::TRect<int>(10, 20, 310, 220);
    std::istringstream graphBytes(Written(graph));
    GraphStyle graphRead;
    ASSERT_TRUE(graphRead.ReadFromStream(graphBytes));
    EXPECT_EQ(graphRead.title, graph.title);
    EXPECT_EQ(graphRead.gridColor, zolt::COLOR_NAVY);
    EXPECT_EQ(graphRead.curveColor, zolt::COLOR_LIME);
    EXPECT_EQ(graphRead.lineWidth, 4);
    EXPECT_EQ(graphRead.pointSize, 0);
    EXPECT_EQ(graphRead.rect.min, glm::ivec2(10, 20));
    EXPECT_EQ(graphRead.rect.max, glm::ivec2(310, 220));
    // The reader must stop exactly at the end of the title, or whatever follows a style in the
    // same stream would be read from the wrong place.
    EXPECT_EQ(graphBytes.peek(), std::char_traits<char>::eof());

    ImageStyle image;
    image.nearestFiltering = true;
    image.fitToViewport = false;
    // Uneven patterns here and in channels reveal swapped components, which equal flags would
    // hide.
    image.mirror = glm::bvec2(true, false);
    image.channels = glm::bvec4(true, false, true, false);
    image.colorOffset = glm::vec4(0.1f, 0.2f, 0.3f, 0.4f);
    image.colorMultiplier = glm::vec4(2.0f, 3.0f, 4.0f, 5.0f);
    image.programFlag = true;
    image.useTransform = true;
    std::istringstream imageBytes(Written(image));
    ImageStyle imageRead;
    ASSERT_TRUE(imageRead.ReadFromStream(imageBytes));
    EXPECT_TRUE(imageRead.nearestFiltering);
    EXPECT_FALSE(imageRead.fitToViewport);
    // This flag was left at its default between changed neighbours, so a reader that is off by one
    // byte would show here.
    EXPECT_TRUE(imageRead.keepAspectRatio);
    EXPECT_EQ(imageRead.mirror, image.mirror);
    EXPECT_EQ(imageRead.channels, image.channels);
    EXPECT_EQ(imageRead.colorOffset, image.colorOffset);
    EXPECT_EQ(imageRead.colorMultiplier, image.colorMultiplier);
    EXPECT_TRUE(imageRead.programFlag);
    EXPECT_TRUE(imageRead.useTransform);

    FrustumStyle frustum;
    frustum.lineWidth = 2.0f;
    frustum.nearColor = zolt::COLOR_RED;
    frustum.farColor = zolt::COLOR_GREEN;
    frustum.showApexLines = false;
    frustum.apexColor = zolt::COLOR_BLUE;
    std::istringstream frustumBytes(Written(frustum));
    FrustumStyle frustumRead;
    ASSERT_TRUE(frustumRead.ReadFromStream(frustumBytes));
    EXPECT_EQ(frustumRead.lineWidth, 2.0f);
    EXPECT_EQ(frustumRead.nearColor, zolt::COLOR_RED);
    EXPECT_EQ(frustumRead.farColor, zolt::COLOR_GREEN);
    EXPECT_FALSE(frustumRead.showApexLines);
    EXPECT_EQ(frustumRead.apexColor, zolt::COLOR_BLUE);
}

// Reads a hidden style whose own field was changed but whose own level carries another version:
// false, the base level applied (hidden), and `ownFieldKept` holds for the read style.
template <typename S, typename Change, typename Check>
void ExpectOwnVersionRefused(std::uint32_t version, Change change, Check ownFieldKept)
{
    S written;
    // The visible flag belongs to the base level. Finding it false after a refused read proves
    // that the base level is applied before the own version is checked, so a false result does not
    // mean the style is untouched.
    written.visible = false;
    change(written);
    std::istringstream bytes(WithOwnVersion(written, version));
    S read;
    EXPECT_FALSE(read.ReadFromStream(bytes));
    EXPECT_FALSE(read.visible);
    EXPECT_TRUE(ownFieldKept(read));
}

TEST(LineAndScreenStyleStreamTest, AnotherOwnVersionKeepsTheOwnFields)
{
    // Line fields write version 1, so 2 stands for a newer stream.
    ExpectOwnVersionRefused<LineFieldStyle>(
        2, [](LineFieldStyle& s) { s.lineWidth = 4.0f; }, [](const LineFieldStyle& s) { return s.lineWidth == 1.0f; });
    ExpectOwnVersionRefused<GraphStyle>(
        1, [](GraphStyle& s) { s.title = "kept out"; }, [](const GraphStyle& s) { return s.title.empty(); });
    // Images write version 2, so 1 is an older stream, and it is refused as well: only an equal
    // version is read.
    ExpectOwnVersionRefused<ImageStyle>(
        1, [](ImageStyle& s) { s.fitToViewport = false; }, [](const ImageStyle& s) { return s.fitToViewport; });
    ExpectOwnVersionRefused<FrustumStyle>(
        1, [](FrustumStyle& s) { s.showApexLines = false; }, [](const FrustumStyle& s) { return s.showApexLines; });
}

// A title count larger than the stream never allocates beyond the bytes present and never throws.
TEST(LineAndScreenStyleStreamTest, GraphTitleCountBeyondTheStreamIsHarmless)
{
    GraphStyle graph;
    std::string bytes = Written(graph);
    const std::uint32_t hugeCount = 0xFFFFFFF0u;
    // The default title is empty, so the last four bytes of the stream are its count.
    std::memcpy(&bytes[bytes.size() - 4], &hugeCount, sizeof(hugeCount));
    bytes += "abc";
    std::istringstream in(bytes);
    GraphStyle read;
    // The return value is left open on purpose of the check: the reader may refuse the title or
    // keep what is there, as long as it does not throw and holds no more than the three bytes that
    // follow the count.
    EXPECT_NO_THROW(read.ReadFromStream(in));
    EXPECT_LE(read.title.size(), 3u);
}

}  // namespace
}  // namespace nevo::draw
