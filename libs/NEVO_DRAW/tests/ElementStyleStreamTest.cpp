/*
 * Pins the byte layout of the streamed element styles and what their readers do with wrong
 * versions, corrupt flags and early ends. A stream is a 45-byte base level followed by the style's
 * own level, which starts with its own version. DefaultBaseLevel and DefaultMaterial build the
 * expected bytes by hand, while Written yields the real ones. The layout tests compare the two;
 * the later tests patch or cut such streams at fixed offsets, so a change of layout also moves the
 * offsets they use.
 */
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "NEVO_DRAW/src/BillboardStyle.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/PointCloudStyle.h"
#include "NEVO_DRAW/src/SkeletonStyle.h"
#include "NEVO_DRAW/tests/TestSupport.h"

namespace nevo::draw {
namespace {

using nevo::draw::testing::AppendRaw;

// The 45-byte base level of a default style: version 1, visible, zero translation, identity
// rotation (x y z w), unit scale.
std::string DefaultBaseLevel()
{
    // The fields take 4 + 1 + 12 + 16 + 12 = 45 bytes. Tests below patch byte 0 (version) and byte
    // 4 (visible) and count the own level from byte 45.
    std::string bytes;
    AppendRaw(bytes, std::uint32_t{1});
    bytes.push_back(1);
    AppendRaw(bytes, glm::vec3(0.0f));
    AppendRaw(bytes, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    AppendRaw(bytes, glm::vec3(1.0f));
    return bytes;
}

// A default material as laid out: colour 179/255, specular 0.5, shininess 60, metallic off, use
// lighting on, each flag followed by three zero bytes.
std::string DefaultMaterial()
{
    std::string bytes;
    // The factor is 1/255 in single precision. The comparison is byte for byte, so the product
    // must round exactly as the colour conversion does; a division by 255 could differ in the last
    // bit.
    AppendRaw(bytes, glm::vec3(179.0f * 0.003921569f));
    AppendRaw(bytes, 0.5f);
    AppendRaw(bytes, 60.0f);
    // A character list keeps its zero bytes, whereas a string literal would end at the first one.
    // The two flags land at offsets 20 and 24 of the material.
    bytes.append({0, 0, 0, 0, 1, 0, 0, 0});
    return bytes;
}

// Gives the exact bytes a style writes, which also stand in for an equality test between two
// styles.
template <typename StyleType>
std::string Written(StyleType style)
{
    std::ostringstream out;
    style.WriteToStream(out);
    return out.str();
}

// The own level takes 4 + 28 + 1 + 4 + 4 + 1 + 4 + 12 = 58 bytes, which with the 45 of the base
// makes 103.
TEST(ElementStyleStreamTest, DefaultPointCloudStyleWritesItsLevelAfterTheBase)
{
    std::string own;
    AppendRaw(own, std::uint32_t{2});
    own += DefaultMaterial();
    own.push_back(0);                 // cullBackFacing
    AppendRaw(own, 10.0f);            // pointSize: 00 00 20 41
    AppendRaw(own, std::uint32_t{0}); // colorSource
    own.push_back(0);                 // showNormals
    AppendRaw(own, 0.1f);             // normals length before colour: CD CC CC 3D
    AppendRaw(own, glm::vec3(0.0f));  // normals colour
    // Checks the hand-built bytes first: an argument of the wrong width, such as a double for a
    // float, shows up here and not as a puzzling mismatch below.
    ASSERT_EQ(own.size(), 58u);

    const std::string written = Written(PointCloudStyle());
    EXPECT_EQ(written.size(), 103u);
    EXPECT_EQ(written, DefaultBaseLevel() + own);
}

// The first 58 bytes follow the same order as the point cloud's own level. Normal source, wire
// colour and thickness, render mode and matcap flag add 4 + 12 + 4 + 4 + 1 = 25, giving 83.
TEST(ElementStyleStreamTest, DefaultGeometryStyleWritesItsLevelAfterTheBase)
{
    std::string own;
    AppendRaw(own, std::uint32_t{2});
    own += DefaultMaterial();
    own.push_back(0);                 // cullBackFacing
    AppendRaw(own, 10.0f);            // pointSize
    AppendRaw(own, std::uint32_t{0}); // colorSource
    own.push_back(0);                 // showNormals
    AppendRaw(own, 0.1f);             // normalsLength
    AppendRaw(own, glm::vec3(0.0f));  // normalsColor
    AppendRaw(own, std::uint32_t{0}); // normalSource
    AppendRaw(own, glm::vec3(0.0f));  // wireColor
    AppendRaw(own, 1.0f);             // wireThickness
    AppendRaw(own, std::uint32_t{3}); // renderMode Solid
    own.push_back(0);                 // useMatcap
    ASSERT_EQ(own.size(), 83u);

    EXPECT_EQ(Written(GeometryStyle()), DefaultBaseLevel() + own);
}

// Own versions differ by style: the skeleton writes 1 and the billboard 0, where the cloud and
// geometry write 2. Flags take one byte each with no padding, unlike those inside the material.
TEST(ElementStyleStreamTest, DefaultSkeletonAndBillboardStylesWriteTheirLevels)
{
    std::string skeleton;
    AppendRaw(skeleton, std::uint32_t{1});
    skeleton += DefaultMaterial();
    skeleton.append({0, 1});             // showBasis, showJoints
    AppendRaw(skeleton, std::uint32_t{0}); // renderMode Octahedron
    EXPECT_EQ(Written(SkeletonStyle()), DefaultBaseLevel() + skeleton);

    std::string billboard;
    AppendRaw(billboard, std::uint32_t{0});
    billboard.push_back(0);
    EXPECT_EQ(Written(BillboardStyle()), DefaultBaseLevel() + billboard);
}

// Fields are moved off their defaults, so one the reader skips shows as a difference in the
// rewritten bytes. A field the writer leaves out would not show here; the layout tests above cover
// that.
TEST(ElementStyleStreamTest, ChangedStylesReadBackField)
{
    PointCloudStyle cloud;
    cloud.visible = false;
    cloud.points.material = shader::Material(zolt::Color3f(0.1f, 0.2f, 0.3f));
    cloud.points.material.metallic = true;
    cloud.points.cullBackFacing = true;
    cloud.points.pointSize = 3.0f;
    cloud.points.colorSource = 3;
    cloud.showNormals = true;
    cloud.normals.length = 0.5f;
    cloud.normals.color = zolt::Color3f(1.0f, 0.0f, 0.5f);
    PointCloudStyle cloudRead;
    std::istringstream cloudIn(Written(cloud));
    ASSERT_TRUE(cloudRead.ReadFromStream(cloudIn));
    EXPECT_EQ(Written(cloudRead), Written(cloud));

    GeometryStyle geometry = GeometryStyle::GetPreset(GeometryStyle::Gold);
    geometry.renderMode = GeometryStyle::SolidAndWires;
    geometry.normalSource = FacesStyle::NormalMap;
    geometry.wireColor = zolt::Color3f(0.0f, 1.0f, 0.0f);
    geometry.wireThickness = 2.5f;
    geometry.useMatcap = true;
    geometry.facesSwitch = 9;
    GeometryStyle geometryRead;
    geometryRead.facesSwitch = 4;
    std::istringstream geometryIn(Written(geometry));
    ASSERT_TRUE(geometryRead.ReadFromStream(geometryIn));
    EXPECT_EQ(Written(geometryRead), Written(geometry));
    EXPECT_EQ(geometryRead.facesSwitch, 4u);  // not streamed: the reader's own value stays

    SkeletonStyle skeleton;
    skeleton.showBasis = true;
    skeleton.showJoints = false;
    skeleton.renderMode = SkeletonStyle::Stickman;
    SkeletonStyle skeletonRead;
    std::istringstream skeletonIn(Written(skeleton));
    ASSERT_TRUE(skeletonRead.ReadFromStream(skeletonIn));
    EXPECT_EQ(Written(skeletonRead), Written(skeleton));

    BillboardStyle billboard;
    billboard.useNearestFilter = true;
    BillboardStyle billboardRead;
    std::istringstream billboardIn(Written(billboard));
    ASSERT_TRUE(billboardRead.ReadFromStream(billboardIn));
    EXPECT_TRUE(billboardRead.useNearestFilter);
}

// Another version in the own level: false, the base level stays applied, the own fields keep theirs.
TEST(ElementStyleStreamTest, AnotherOwnVersionKeepsTheOwnFields)
{
    // The wrong versions lie on both sides of the right one: 1 is older than the 2 of cloud and
    // geometry, while 2 and 1 are newer than the skeleton's 1 and the billboard's 0.
    struct Case {
        const char* style;
        std::uint32_t wrongVersion;
    };
    const Case cases[] = {{"cloud", 1}, {"geometry", 1}, {"skeleton", 2}, {"billboard", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        std::string stream = DefaultBaseLevel();
        // The default is visible, so reading false proves that the base level was applied before
        // the own level was refused.
        stream[4] = 0;  // visible false in the base level
        AppendRaw(stream, c.wrongVersion);
        // Filler for a reader that wrongly carries on: it would find enough bytes to overwrite its
        // fields and would move the stream position checked at the end.
        stream.append(100, '\x7f');
        std::istringstream in(stream);
        const std::string name = c.style;
        if (name == "cloud") {
            PointCloudStyle style;
            // A value other than the default 10 tells a kept field from one that was reset.
            style.points.pointSize = 4.0f;
            EXPECT_FALSE(style.ReadFromStream(in));
            EXPECT_FALSE(style.visible);
            EXPECT_EQ(style.points.pointSize, 4.0f);
        } else if (name == "geometry") {
            GeometryStyle style;
            style.renderMode = GeometryStyle::Wires;
            EXPECT_FALSE(style.ReadFromStream(in));
            EXPECT_FALSE(style.visible);
            EXPECT_EQ(style.renderMode, GeometryStyle::Wires);
        } else if (name == "skeleton") {
            SkeletonStyle style;
            style.renderMode = SkeletonStyle::Stickman;
            EXPECT_FALSE(style.ReadFromStream(in));
            EXPECT_FALSE(style.visible);
            EXPECT_EQ(style.renderMode, SkeletonStyle::Stickman);
            EXPECT_TRUE(style.showJoints);
        } else {
            BillboardStyle style;
            EXPECT_FALSE(style.ReadFromStream(in));
            EXPECT_FALSE(style.visible);
            EXPECT_FALSE(style.useNearestFilter);
        }
        // 45 bytes of base and 4 of version: the reader stops right after the version it refuses
        // and leaves the filler unread.
        EXPECT_EQ(in.tellg(), 49);
    }
}

// A refused base version ends the read after its 4 bytes, so neither the base fields nor the own
// level are taken.
TEST(ElementStyleStreamTest, AnotherBaseVersionReadsNoOwnLevel)
{
    std::string stream = DefaultBaseLevel();
    stream[0] = 2;
    // Dropping the 45 base bytes leaves a sound own level, so only the patched base version can
    // cause the refusal.
    stream += Written(GeometryStyle()).substr(45);
    std::istringstream in(stream);
    GeometryStyle style;
    // The stream says visible, so a style that stays hidden shows that the base fields were not
    // applied.
    style.visible = false;
    EXPECT_FALSE(style.ReadFromStream(in));
    EXPECT_FALSE(style.visible);
    EXPECT_EQ(in.tellg(), 4);
}

// A corrupt state file may hold any byte in a material flag: it reads as a plain true, the reserved
// bytes stay zero, and the record writes back as a sound material.
TEST(ElementStyleStreamTest, CorruptMaterialFlagsReadAsPlainBooleans)
{
    std::string stream = Written(SkeletonStyle());
    // The material follows the 45-byte base and the 4-byte own version.
    const std::size_t material = 45 + 4;
    // Bytes 20 to 27 are the two flags with their reserved bytes, so the damage hits the padding
    // as well.
    for (std::size_t i = 20; i < 28; ++i) {
        stream[material + i] = static_cast<char>(0xA5);
    }
    std::istringstream in(stream);
    SkeletonStyle style;
    ASSERT_TRUE(style.ReadFromStream(in));
    EXPECT_TRUE(style.material.metallic);
    EXPECT_TRUE(style.material.useLighting);
    const std::string rewritten = Written(style);
    // The flags must come back as 1, not as the stored 0xA5, with their padding cleared.
    EXPECT_EQ(rewritten.substr(material + 20, 8), std::string({1, 0, 0, 0, 1, 0, 0, 0}));
}

// A stream that ends inside the own level: the fields it reaches are read, the rest keep their values.
TEST(ElementStyleStreamTest, TruncatedOwnLevelKeepsTheUnreadFields)
{
    PointCloudStyle written;
    written.points.cullBackFacing = true;
    written.points.pointSize = 2.0f;
    const std::string full = Written(written);
    // These 80 bytes hold the base, version, material and cull flag, then two of the four bytes of
    // the point size.
    std::istringstream in(full.substr(0, 45 + 4 + 28 + 1 + 2));  // half of the point size
    PointCloudStyle style;
    // An early end is not reported as a failure, in contrast to a wrong version. The point size
    // stays at the reader's 10, neither the written 2 nor a half-read value.
    EXPECT_TRUE(style.ReadFromStream(in));
    EXPECT_TRUE(style.points.cullBackFacing);
    EXPECT_EQ(style.points.pointSize, 10.0f);
}

// Expected colours go through the same byte-to-float conversion as a Color3b, so exact comparison
// holds. A preset value with no case of its own, here 9, yields the default style.
TEST(ElementStyleStreamTest, DefaultsAndPresets)
{
    const PointsStyle points;
    EXPECT_EQ(points.pointSize, 10.0f);
    EXPECT_FALSE(points.cullBackFacing);
    EXPECT_EQ(points.colorSource, 0u);
    const NormalsStyle normals;
    EXPECT_EQ(normals.length, 0.1f);
    EXPECT_EQ(normals.color.r + normals.color.g + normals.color.b, 0.0f);

    const GeometryStyle matte = GeometryStyle::GetPreset(GeometryStyle::Matte);
    EXPECT_EQ(matte.surfaceMaterial.color.r, zolt::Color3f(zolt::Color3b{230, 230, 230}).r);
    EXPECT_EQ(matte.surfaceMaterial.specular, 0.0f);
    const GeometryStyle gold = GeometryStyle::GetPreset(GeometryStyle::Gold);
    EXPECT_EQ(gold.surfaceMaterial.color.g, zolt::Color3f(zolt::Color3b{192, 155, 58}).g);
    EXPECT_EQ(gold.surfaceMaterial.specular, 1.0f);
    EXPECT_EQ(gold.surfaceMaterial.shininess, 51.0f);
    const GeometryStyle normalColors = GeometryStyle::GetPreset(GeometryStyle::NormalColors);
    EXPECT_FALSE(normalColors.surfaceMaterial.useLighting);
    EXPECT_EQ(normalColors.colorSource, 4u);
    EXPECT_EQ(Written(GeometryStyle::GetPreset(static_cast<GeometryStyle::PresetType>(9))), Written(GeometryStyle()));
}

}  // namespace
}  // namespace nevo::draw
