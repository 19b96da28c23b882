/*
 * Checks the byte layout in which a point-cloud style and its colouring choice are saved, how a
 * saved stream is read back, and how restored indices are repaired. The expected bytes are built
 * by hand, StyleBytes for the style and LevelBytes for the style plus the colouring fields, so
 * writer and reader are tested against a layout that neither of them produced. The reading tests
 * then vary that stream by a changed version or a cut end and compare the fields with their
 * defaults. Repairing is tested apart from streams, as a table of stored indices and list sizes.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "NEVO/modules/internal/PointCloudState.h"
#include "NevoTestSupport.h"

namespace {

using nevo::modules::internal::PointCloudColoring;
using nevo::modules::internal::ReadPointCloudLevel;
using nevo::modules::internal::RepairColoring;
using nevo::modules::internal::WritePointCloudLevel;
using nevo::testing::Bytes;

// A material as the style streams it: colour, specular, shininess, then two flags, each the first byte
// of a four-byte group.
void AddMaterial(Bytes& bytes, const nevo::shader::Material& material)
{
    // A material takes 28 bytes: five floats make 20, and each flag fills a group of four with its
    // own byte, one zero byte and a zero 16-bit value.
    bytes.Floats({material.color.r, material.color.g, material.color.b, material.specular, material.shininess});
    bytes.Byte(material.metallic).Byte(0).Add(std::uint16_t{0});
    bytes.Byte(material.useLighting).Byte(0).Add(std::uint16_t{0});
}

// The style's stream from the documented layout: the base level (version 1, visible, an identity
// transform as translation, rotation x y z w and scale), then version 2 and the point-cloud fields.
Bytes StyleBytes(const nevo::draw::PointCloudStyle& style, std::uint32_t styleVersion = 2)
{
    // The parts add up to 103 bytes: 45 for the base level, 4 for the version, 28 for the
    // material, 9 for the point fields and 17 for the normals.
    Bytes bytes;
    bytes.Add(std::uint32_t{1}).Byte(style.visible);
    bytes.Floats({0, 0, 0}).Floats({0, 0, 0, 1}).Floats({1, 1, 1});
    bytes.Add(styleVersion);
    AddMaterial(bytes, style.points.material);
    // Unlike the material's flags, this one and the one for the normals are single bytes without
    // padding, so the numbers after them are not aligned.
    bytes.Byte(style.points.cullBackFacing).Add(style.points.pointSize).Add(style.points.colorSource);
    bytes.Byte(style.showNormals).Add(style.normals.length);
    bytes.Floats({style.normals.color.r, style.normals.color.g, style.normals.color.b});
    return bytes;
}

// Puts the colouring's own version word and its five four-byte fields behind the style, 24 bytes
// more. The version can be changed to test how the reader reacts to one it doesn't know.
Bytes LevelBytes(const nevo::draw::PointCloudStyle& style, const PointCloudColoring& coloring,
                 std::uint32_t version = 0)
{
    Bytes bytes = StyleBytes(style);
    bytes.Add(version);
    bytes.Add(coloring.colorSource).Add(coloring.coloringOption).Add(coloring.dataOption);
    bytes.Add(coloring.correction).Add(coloring.colorMap);
    return bytes;
}

nevo::draw::PointCloudStyle SampleStyle()
{
    nevo::draw::PointCloudStyle style;
    style.points.pointSize = 4.0f;
    style.points.cullBackFacing = true;
    style.points.colorSource = 3;
    style.points.material.useLighting = false;
    style.showNormals = true;
    style.normals.length = 0.25f;
    style.normals.color = zolt::Color3f(0.0f, 0.5f, 1.0f);
    return style;
}

// Each value differs from the default that DefaultsAreMaterialAndGrayScale expects, so a field
// that was skipped in reading shows up in a comparison.
PointCloudColoring SampleColoring()
{
    PointCloudColoring coloring;
    coloring.colorSource = 3;
    coloring.coloringOption = 1;
    coloring.dataOption = 2;
    coloring.correction = 2.5f;
    coloring.colorMap = 1;
    return coloring;
}

void ExpectSameColoring(const PointCloudColoring& a, const PointCloudColoring& b)
{
    EXPECT_EQ(a.colorSource, b.colorSource);
    EXPECT_EQ(a.coloringOption, b.coloringOption);
    EXPECT_EQ(a.dataOption, b.dataOption);
    EXPECT_EQ(a.correction, b.correction);
    EXPECT_EQ(a.colorMap, b.colorMap);
}

TEST(PointCloudState, DefaultsAreMaterialAndGrayScale)
{
    const PointCloudColoring coloring;
    EXPECT_EQ(coloring.colorSource, 0);
    EXPECT_EQ(coloring.coloringOption, 0);
    EXPECT_EQ(coloring.dataOption, 0);
    EXPECT_EQ(coloring.correction, 1.0f);
    EXPECT_EQ(coloring.colorMap, 5);
}

TEST(PointCloudState, WritesTheStyleThenVersionZeroThenTheFiveFields)
{
    nevo::draw::PointCloudStyle style = SampleStyle();
    std::ostringstream stream;
    WritePointCloudLevel(stream, style, SampleColoring());

    const Bytes expected = LevelBytes(style, SampleColoring());
    // With the gadget base's four-byte version word in front the state file is 131 bytes.
    EXPECT_EQ(expected.size(), 127u);
    EXPECT_EQ(stream.str(), expected.str());
}

TEST(PointCloudState, ReadsBackWhatItWrote)
{
    nevo::draw::PointCloudStyle written = SampleStyle();
    std::stringstream stream;
    WritePointCloudLevel(stream, written, SampleColoring());

    // Reading goes into fresh objects, so the sample values found in the colouring can only have
    // come from the stream.
    nevo::draw::PointCloudStyle style;
    PointCloudColoring coloring;
    ASSERT_TRUE(ReadPointCloudLevel(stream, style, coloring));
    ExpectSameColoring(coloring, SampleColoring());
    EXPECT_EQ(style.points.pointSize, 4.0f);
    EXPECT_TRUE(style.points.cullBackFacing);
    EXPECT_EQ(style.points.colorSource, 3u);
    EXPECT_FALSE(style.points.material.useLighting);
    EXPECT_TRUE(style.showNormals);
    EXPECT_EQ(style.normals.length, 0.25f);
}

TEST(PointCloudState, AnotherVersionRestoresTheStyleAndKeepsTheFields)
{
    // The five fields are present and well formed here; only the version word in front of them is
    // 1 instead of 0. The result is false although the style before it has been taken over, so a
    // caller can't read false as "nothing changed".
    std::istringstream stream(LevelBytes(SampleStyle(), SampleColoring(), 1).str());
    nevo::draw::PointCloudStyle style;
    PointCloudColoring coloring;
    EXPECT_FALSE(ReadPointCloudLevel(stream, style, coloring));
    EXPECT_EQ(style.points.pointSize, 4.0f);
    ExpectSameColoring(coloring, PointCloudColoring());
}

TEST(PointCloudState, AnotherStyleVersionStopsBeforeTheFields)
{
    Bytes bytes = StyleBytes(SampleStyle(), 3);
    // These bytes would pass for a valid version 0 and a colour source of 2. A reader that carried
    // on past the unknown style version could pick them up, and the source would no longer be the
    // default 0.
    bytes.Add(std::uint32_t{0}).Add(std::int32_t{2});
    std::istringstream stream(bytes.str());
    nevo::draw::PointCloudStyle style;
    PointCloudColoring coloring;
    EXPECT_FALSE(ReadPointCloudLevel(stream, style, coloring));
    ExpectSameColoring(coloring, PointCloudColoring());
}

TEST(PointCloudState, AShortStreamKeepsTheFieldsItCannotReach)
{
    const std::string full = LevelBytes(SampleStyle(), SampleColoring()).str();
    // Cut after the colour source and the colouring option.
    std::istringstream stream(full.substr(0, full.size() - 12));
    nevo::draw::PointCloudStyle style;
    PointCloudColoring coloring;
    // Twelve bytes are the last three fields, so 115 of 127 remain. Running out of data after a
    // known version still counts as success: fields that were read hold their stored values, and
    // the others keep what the caller's object held before.
    EXPECT_TRUE(ReadPointCloudLevel(stream, style, coloring));
    EXPECT_EQ(coloring.colorSource, 3);
    EXPECT_EQ(coloring.coloringOption, 1);
    EXPECT_EQ(coloring.dataOption, 0);
    EXPECT_EQ(coloring.correction, 1.0f);
    EXPECT_EQ(coloring.colorMap, 5);
}

TEST(PointCloudState, RepairsStoredIndicesForTheChosenSource)
{
    // The two counts are the lengths of the lists that the options index, so an option is valid
    // from 0 to its count minus 1.
    struct Case {
        const char* name;
        std::int32_t source, coloring, data;
        std::size_t coloringCount, dataCount;
        std::int32_t expectedSource, expectedColoring, expectedData;
    };
    // Source 2 is checked against the colouring list and source 3 against the data list; other
    // sources leave both options alone. An empty list resets the source and its option to 0, while
    // a bad index in a filled list resets just the option. In "data option past the list" index 1
    // equals the count 1 and becomes 0, and the unused colouring option 9 stays.
    const Case cases[] = {
        {"colours without channels", 2, 3, 4, 0, 5, 0, 0, 4},
        {"data without channels", 3, 3, 4, 5, 0, 0, 3, 0},
        {"colouring option past the list", 2, 5, 4, 2, 0, 2, 0, 4},
        {"negative colouring option", 2, -1, 0, 2, 0, 2, 0, 0},
        {"data option past the list", 3, 9, 1, 1, 1, 3, 9, 0},
        {"negative data option", 3, 0, -7, 0, 3, 3, 0, 0},
        {"valid indices stay", 2, 1, 2, 2, 3, 2, 1, 2},
        {"the other list is not looked at", 2, 1, 99, 2, 0, 2, 1, 99},
        {"material keeps stale indices", 0, 7, 7, 0, 0, 0, 7, 7},
        {"normals keep stale indices", 1, 7, 7, 0, 0, 1, 7, 7},
        {"unknown source stays", 9, 7, 7, 0, 0, 9, 7, 7},
    };
    for (const Case& c : cases) {
        PointCloudColoring coloring;
        coloring.colorSource = c.source;
        coloring.coloringOption = c.coloring;
        coloring.dataOption = c.data;
        RepairColoring(coloring, c.coloringCount, c.dataCount);
        EXPECT_EQ(coloring.colorSource, c.expectedSource) << c.name;
        EXPECT_EQ(coloring.coloringOption, c.expectedColoring) << c.name;
        EXPECT_EQ(coloring.dataOption, c.expectedData) << c.name;
    }
}

}  // namespace
