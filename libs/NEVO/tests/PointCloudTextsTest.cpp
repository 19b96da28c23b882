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
    const Case cases[] = {
        {0.425f, SpaceIn(utils::Units::METER), "Approx size: 0.85 m"},
        {6.0f, SpaceIn(utils::Units::MILLIMETER), "Approx size: 12 mm"},
        {61.0f, SpaceIn(utils::Units::INCH), "Approx size: 1.2e+02 in"},
        {0.0f, SpaceIn(utils::Units::KILOMETER), "Approx size: 0 km"},
        {1.5f, SpaceIn(utils::Units::MICROMETER), "Approx size: 3 um"},
        {0.6f, std::nullopt, "Approx size: 1.2 "},
    };
    for (const Case& c : cases) EXPECT_EQ(ApproxSizeText(c.radius, c.space), c.text);
}

TEST(PointCloudTexts, NumbersIgnoreADecimalCommaLocale)
{
    utils::testing::ScopedCommaLocale locale;
    ASSERT_TRUE(locale.Active());
    std::locale::global(std::locale("de_DE.UTF-8"));
    EXPECT_EQ(ApproxSizeText(0.425f, SpaceIn(utils::Units::METER)), "Approx size: 0.85 m");
    EXPECT_EQ(PointCountText(1234567), "Point count: 1234567");
    std::locale::global(std::locale::classic());
}

}  // namespace
