/*
 * Checks in one table the sample count of each anti-aliasing method and the method that replaces
 * it when the driver offers only four samples or one.
 */
#include <gtest/gtest.h>

#include "NEVO_DRAW/src/internal/AntiAliasingSamples.h"

namespace nevo::draw::internal {
namespace {

TEST(AntiAliasingSamplesTest, SampleCountsAndFallbackToWhatTheDriverOffers)
{
    struct Case {
        AntiAliasing method;
        int samples;
        AntiAliasing withFourSamples;
        AntiAliasing withOneSample;
    };
    // A value that matches none of the table's methods counts as one sample and passes through
    // unchanged, as Fxaa does, rather than becoming None.
    const AntiAliasing unknown = static_cast<AntiAliasing>(9);
    const Case cases[] = {
        {AntiAliasing::None, 1, AntiAliasing::None, AntiAliasing::None},
        {AntiAliasing::Msaa2, 2, AntiAliasing::Msaa2, AntiAliasing::None},
        {AntiAliasing::Msaa4, 4, AntiAliasing::Msaa4, AntiAliasing::None},
        {AntiAliasing::Msaa8, 8, AntiAliasing::Msaa4, AntiAliasing::None},
        {AntiAliasing::Msaa16, 16, AntiAliasing::Msaa4, AntiAliasing::None},
        {AntiAliasing::Fxaa, 1, AntiAliasing::Fxaa, AntiAliasing::Fxaa},
        {unknown, 1, unknown, unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        EXPECT_EQ(SampleCount(c.method), c.samples);
        EXPECT_EQ(SupportedMethod(c.method, 4), c.withFourSamples);
        EXPECT_EQ(SupportedMethod(c.method, 1), c.withOneSample);
    }
    // With eight samples offered, Msaa16 drops just one step to Msaa8, not to Msaa4.
    EXPECT_EQ(SupportedMethod(AntiAliasing::Msaa16, 8), AntiAliasing::Msaa8);
}

}  // namespace
}  // namespace nevo::draw::internal
