// The texture gadget's level of its state file, byte for byte, and how reading stops at the first item
// it refuses.

#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "NEVO/modules/internal/TextureStateLevel.h"
#include "NevoTestSupport.h"

namespace nevo::modules::internal {
namespace {

using nevo::testing::Bytes;

draw::ImageStyle DistinctStyle()
{
    draw::ImageStyle style;
    style.visible = false;
    style.nearestFiltering = true;
    style.fitToViewport = false;
    style.keepAspectRatio = false;
    style.mirror = glm::bvec2(true, false);
    style.channels = glm::bvec4(false, true, false, true);
    style.colorOffset = glm::vec4(0.1f, 0.2f, 0.3f, 0.4f);
    style.colorMultiplier = glm::vec4(2.0f, 3.0f, 4.0f, 5.0f);
    return style;
}

// The style level as documented: base level, version 2, fit, aspect, nearest, mirror x y, channels
// red to alpha, offsets, multipliers and the style's two further flags.
std::string StyleLevel(const draw::ImageStyle& style)
{
    std::ostringstream base;
    draw::Style(style).WriteToStream(base);
    Bytes bytes;
    bytes.Add(std::uint32_t{2})
        .Byte(style.fitToViewport)
        .Byte(style.keepAspectRatio)
        .Byte(style.nearestFiltering)
        .Byte(style.mirror.x)
        .Byte(style.mirror.y);
    for (int c = 0; c < 4; ++c) bytes.Byte(style.channels[c]);
    bytes.Add(style.colorOffset).Add(style.colorMultiplier).Byte(style.programFlag).Byte(style.useTransform);
    return base.str() + bytes.str();
}

TEST(TextureStateLevelTest, WritesStyleThenVersionZeroThenTheFlag)
{
    draw::ImageStyle style = DistinctStyle();
    for (bool shown : {false, true}) {
        std::ostringstream out;
        WriteTextureStateLevel(out, style, shown);
        EXPECT_EQ(out.str(), StyleLevel(style) + Bytes().Add(std::uint32_t{0}).Byte(shown).str());
        // With the base gadget's version word in front, the state file is 101 bytes.
        EXPECT_EQ(4 + out.str().size(), 101u);
    }
}

TEST(TextureStateLevelTest, ReadingStopsAtTheFirstRefusedItem)
{
    const draw::ImageStyle written = DistinctStyle();
    const std::string style = StyleLevel(written);
    std::string otherStyleVersion = style;
    otherStyleVersion[45] = 1;
    struct Case {
        const char* what;
        std::string bytes;
        bool result;
        bool styleRead;
        bool flag;
    };
    const Case cases[] = {
        {"complete", style + Bytes().Add(std::uint32_t{0}).Byte(1).str(), true, true, true},
        {"other level version", style + Bytes().Add(std::uint32_t{1}).Byte(1).str(), false, true, false},
        {"flag missing", style + Bytes().Add(std::uint32_t{0}).str(), false, true, false},
        {"style refused", otherStyleVersion + Bytes().Add(std::uint32_t{0}).Byte(1).str(), false, false, false},
    };
    for (const Case& c : cases) {
        draw::ImageStyle read;
        bool flag = false;
        std::istringstream in(c.bytes);
        EXPECT_EQ(ReadTextureStateLevel(in, read, flag), c.result) << c.what;
        EXPECT_EQ(read.nearestFiltering, c.styleRead) << c.what;
        EXPECT_EQ(read.colorMultiplier, c.styleRead ? written.colorMultiplier : glm::vec4(1.0f)) << c.what;
        EXPECT_EQ(flag, c.flag) << c.what;
    }
}

}  // namespace
}  // namespace nevo::modules::internal
