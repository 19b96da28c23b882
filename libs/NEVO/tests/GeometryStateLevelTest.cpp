// The geometry gadget's level of its state file, byte for byte, and how reading stops at the first item
// it refuses.

#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "NEVO/modules/internal/GeometryStateLevel.h"
#include "NevoTestSupport.h"

namespace nevo::modules::internal {
namespace {

using nevo::testing::Bytes;

// A style whose every streamed field differs from the default, so a field out of place shows.
draw::GeometryStyle DistinctStyle()
{
    draw::GeometryStyle style;
    // Visibility and position belong to the base level of the stream. The fields set from the
    // material on down are written by the geometry style itself.
    style.visible = false;
    style.transform.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    style.surfaceMaterial.color = zolt::Color3f(0.1f, 0.2f, 0.3f);
    style.surfaceMaterial.specular = 0.25f;
    style.surfaceMaterial.shininess = 12.0f;
    style.surfaceMaterial.metallic = true;
    style.surfaceMaterial.useLighting = false;
    style.cullBackFacing = true;
    style.pointSize = 7.0f;
    style.colorSource = 5;
    style.showNormals = true;
    style.normalsLength = 0.75f;
    style.normalsColor = zolt::Color3f(0.4f, 0.5f, 0.6f);
    style.normalSource = draw::FacesStyle::PointNormals;
    style.wireColor = zolt::Color3f(0.7f, 0.8f, 0.9f);
    style.wireThickness = 3.5f;
    style.renderMode = draw::GeometryStyle::SolidAndWires;
    style.useMatcap = true;
    return style;
}

// The style level as documented: base level, version 2, then the fields in stream order.
std::string StyleLevel(const draw::GeometryStyle& style)
{
    std::ostringstream base;
    // Copying into a plain draw::Style cuts off the geometry fields, so this call writes the base
    // level alone.
    draw::Style(style).WriteToStream(base);
    Bytes bytes;
    // The version word and the fields after it take 83 bytes behind the 45 of the base level.
    // Switches are added with Byte, one byte each, so a reordered or widened field shifts
    // everything that follows it.
    bytes.Add(std::uint32_t{2})
        .Add(style.surfaceMaterial)
        .Byte(style.cullBackFacing)
        .Add(style.pointSize)
        .Add(style.colorSource)
        .Byte(style.showNormals)
        .Add(style.normalsLength)
        .Add(style.normalsColor)
        .Add(style.normalSource)
        .Add(style.wireColor)
        .Add(style.wireThickness)
        .Add(style.renderMode)
        .Byte(style.useMatcap);
    return base.str() + bytes.str();
}

TEST(GeometryStateLevelTest, WritesStyleThenVersionOneThenMatcapIndex)
{
    draw::GeometryStyle style = DistinctStyle();
    std::ostringstream out;
    // The index -1 is passed on purpose: it has to reach the stream as a signed 32-bit value,
    // unchanged.
    WriteGeometryStateLevel(out, style, -1);

    // Together the parts are 45 + 83 bytes of style, 4 of version and 4 of index, which makes 136.
    const std::string expected = StyleLevel(style) + Bytes().Add(std::uint32_t{1}).Add(std::int32_t{-1}).str();
    EXPECT_EQ(out.str(), expected);
    // With the base gadget's version word in front, the state file is 140 bytes.
    EXPECT_EQ(4 + out.str().size(), 140u);
}

TEST(GeometryStateLevelTest, ReadingRestoresWhatWasWritten)
{
    draw::GeometryStyle written = DistinctStyle();
    std::stringstream stream;
    WriteGeometryStateLevel(stream, written, 3);

    draw::GeometryStyle read;
    // Starts at a value other than the stored 3, so the check below fails if reading leaves the
    // index untouched.
    std::int32_t matcapIndex = 5;
    ASSERT_TRUE(ReadGeometryStateLevel(stream, read, matcapIndex));
    EXPECT_EQ(matcapIndex, 3);
    // Writing both styles and comparing the bytes covers every streamed field at once, without
    // naming the fields one by one.
    std::ostringstream again;
    WriteGeometryStateLevel(again, read, matcapIndex);
    std::ostringstream original;
    WriteGeometryStateLevel(original, written, 3);
    EXPECT_EQ(again.str(), original.str());
}

TEST(GeometryStateLevelTest, ReadingStopsAtTheFirstRefusedItem)
{
    const draw::GeometryStyle written = DistinctStyle();
    const std::string style = StyleLevel(written);
    // The return value and styleRead are kept apart because a level can be refused after its style
    // has already been taken over.
    struct Case {
        const char* what;
        std::string bytes;
        bool result;
        bool styleRead;
        std::int32_t matcapIndex;
    };
    std::string otherStyleVersion = style;
    // Changes the first byte of the word, which turns version 2 into 3 where the low byte is
    // stored first.
    otherStyleVersion[45] = 3;  // the version word after the 45-byte base level
    // The style is applied as soon as it has been read. A wrong level version or a missing index
    // therefore returns false, yet leaves the new style in place and the index at 5. If the style
    // itself is refused, the valid version and index behind it are not used either.
    const Case cases[] = {
        {"complete", style + Bytes().Add(std::uint32_t{1}).Add(std::int32_t{2}).str(), true, true, 2},
        {"other level version", style + Bytes().Add(std::uint32_t{2}).Add(std::int32_t{2}).str(), false, true, 5},
        {"index missing", style + Bytes().Add(std::uint32_t{1}).str(), false, true, 5},
        {"style refused", otherStyleVersion + Bytes().Add(std::uint32_t{1}).Add(std::int32_t{2}).str(), false, false,
         5},
        {"empty", "", false, false, 5},
    };
    for (const Case& c : cases) {
        // Each case gets a new default style and the index 5, so nothing read by one case can make
        // the next one pass.
        draw::GeometryStyle read;
        std::int32_t matcapIndex = 5;
        std::istringstream in(c.bytes);
        EXPECT_EQ(ReadGeometryStateLevel(in, read, matcapIndex), c.result) << c.what;
        // Point size and render mode stand near the start and near the end of the style's own
        // fields. When the style is refused, both must still have their defaults, 10 and Solid.
        EXPECT_EQ(read.pointSize, c.styleRead ? written.pointSize : 10.0f) << c.what;
        EXPECT_EQ(read.renderMode, c.styleRead ? written.renderMode : draw::GeometryStyle::Solid) << c.what;
        EXPECT_EQ(matcapIndex, c.matcapIndex) << c.what;
    }
}

}  // namespace
}  // namespace nevo::modules::internal
