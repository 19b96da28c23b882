/*
 * Checks the label texts shown for a point cloud: counts, space, resolution, camera basis and
 * approximate size. The size label is twice the radius, rounded to two significant digits and
 * followed by the unit. The last test repeats some of the number labels under locales with other
 * number formats, since the texts must not depend on the host's settings.
 */
#include <limits>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "NEVO/modules/internal/PointCloudTexts.h"
#include "Utils/tests/LocaleTestSupport.h"

namespace {

using namespace nevo::modules::internal;

utils::SpaceDefinition SpaceIn(utils::Units units, const std::string& id = "custom")
{
    utils::SpaceDefinition space;
    space.id = id;
    space.units = units;
    return space;
}

TEST(PointCloudTexts, HeaderLabels)
{
    EXPECT_EQ(PointCountText(0), "Point count: 0");
    EXPECT_EQ(PointCountText(1234567), "Point count: 1234567");
    EXPECT_EQ(PointSpaceText(std::nullopt), "Point space: N/A");
    EXPECT_EQ(PointSpaceText(utils::ZOLT_CAMERA_SPACE), "Point space: ZOLT Camera");
    EXPECT_EQ(ResolutionText({640, 480}), "Resolution: 640 x 480");
    utils::BasisDefinition basis;
    basis.id = "Scanner basis";
    EXPECT_EQ(CameraBasisText(basis), "Camera basis: Scanner basis");
}

TEST(PointCloudTexts, ApproxSizeHasTwoSignificantDigitsAndTheUnit)
{
    struct Case {
        float radius;
        std::optional<utils::SpaceDefinition> space;
        std::string text;
    };
    // A radius of 61 gives 122, shown as 1.2e+02. Doubling 3e38 exceeds the range of a float, so
    // the size has to be computed in a wider type to give 6e+38. Without a space the unit is empty
    // but the blank before it stays, and a size that isn't finite becomes N/A.
    const Case cases[] = {
        {0.425f, SpaceIn(utils::Units::METER), "Approx size: 0.85 m"},
        {6.0f, SpaceIn(utils::Units::MILLIMETER), "Approx size: 12 mm"},
        {61.0f, SpaceIn(utils::Units::INCH), "Approx size: 1.2e+02 in"},
        {0.0f, SpaceIn(utils::Units::KILOMETER), "Approx size: 0 km"},
        {1.5f, SpaceIn(utils::Units::MICROMETER), "Approx size: 3 um"},
        {0.6f, std::nullopt, "Approx size: 1.2 "},
        {3e38f, SpaceIn(utils::Units::METER), "Approx size: 6e+38 m"},
        {std::numeric_limits<float>::quiet_NaN(), SpaceIn(utils::Units::METER), "Approx size: N/A m"},
        {std::numeric_limits<float>::infinity(), std::nullopt, "Approx size: N/A "},
    };
    for (const Case& c : cases) EXPECT_EQ(ApproxSizeText(c.radius, c.space), c.text);
}

// What a host's global stream locale may do to numbers: decimal commas and digit groups of three.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    // With this separator and grouping a plain stream would print 1234567 as 1.234.567.
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(PointCloudTexts, NumbersIgnoreADecimalCommaLocale)
{
    utils::testing::ScopedCommaLocale locale;
    ASSERT_TRUE(locale.Active());
    // The new locale owns the facet and deletes it. The global locale is process-wide, so the old
    // one is kept and put back for the tests that follow.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    EXPECT_EQ(ApproxSizeText(0.425f, SpaceIn(utils::Units::METER)), "Approx size: 0.85 m");
    EXPECT_EQ(ApproxSizeText(600.0f, SpaceIn(utils::Units::METER)), "Approx size: 1.2e+03 m");
    EXPECT_EQ(PointCountText(1234567), "Point count: 1234567");
    std::locale::global(previous);
}

}  // namespace
