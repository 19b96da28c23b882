/*
 * Pins the unit table, the conversion factors and the text form of a glm vector to fixed expected
 * values. Each group of expectations sits in an array that one test walks, so a new case is a new
 * row. The unit rows also serve as partners for one another, which puts each pair of listed units
 * through a round trip. Values past the last unit are tested separately, since they must throw
 * instead of giving a name or factor.
 */
#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Utils/GlmToString.h"
#include "Utils/Units.h"

namespace utils {
namespace {

struct UnitCase {
    Units units;
    const char* singular;
    const char* plural;
    const char* abbreviation;
    // How many of the unit make one meter, so smaller units have larger numbers: 100 for
    // centimeters, 0.001 for kilometers.
    float perMeter;
};

// Row order matters: the test expects the enum values to count up from 0 in this order, so
// KILOMETER is 0 and INCH is 9.
const UnitCase unitCases[] = {
    {Units::KILOMETER, "kilometer", "kilometers", "km", 0.001f},
    {Units::METER, "meter", "meters", "m", 1.0f},
    {Units::DECIMETER, "decimeter", "decimeters", "dm", 10.0f},
    {Units::CENTIMETER, "centimeter", "centimeters", "cm", 100.0f},
    {Units::MILLIMETER, "millimeter", "millimeters", "mm", 1000.0f},
    {Units::MICROMETER, "micrometer", "micrometers", "um", 1000000.0f},
    {Units::NANOMETER, "nanometer", "nanometers", "nm", 1000000000.0f},
    {Units::MILE, "mile", "miles", "mi", 0.0006213712f},
    {Units::FOOT, "foot", "feet", "ft", 3.28084f},
    {Units::INCH, "inch", "inches", "in", 39.37008f},
};

TEST(Units, NamesAndFactorsOfEveryUnit) {
    std::uint8_t byte = 0;
    for (const auto& c : unitCases) {
        SCOPED_TRACE(c.singular);
        EXPECT_EQ(static_cast<std::uint8_t>(c.units), byte++);
        const UnitNames& names = GetUnitNames(c.units);
        EXPECT_EQ(names.singular, c.singular);
        EXPECT_EQ(names.plural, c.plural);
        EXPECT_EQ(names.abbreviation, c.abbreviation);
        EXPECT_EQ(&names, &GetUnitNames(c.units));  // built once
        EXPECT_EQ(GetUnitConversionFactor(Units::METER, c.units), c.perMeter);
        EXPECT_EQ(GetUnitConversionFactor(c.units, c.units), 1.0f);
        for (const auto& other : unitCases) {
            // A length converted there and back is the same length.
            const float roundTrip =
                GetUnitConversionFactor(c.units, other.units) * GetUnitConversionFactor(other.units, c.units);
            // Both factors are rounded floats, so their product may miss 1 by a few float steps
            // (about 1.2e-7 each just above 1).
            EXPECT_NEAR(roundTrip, 1.0f, 1e-6f) << other.singular;
        }
    }
}

struct FactorCase {
    Units source;
    Units target;
    float factor;
};

// Each factor follows from the per-meter numbers: inch to millimeter is 1000 / 39.37008, about
// 25.4.
const FactorCase factorCases[] = {
    {Units::MILLIMETER, Units::METER, 0.001f},    {Units::METER, Units::MILLIMETER, 1000.0f},
    {Units::INCH, Units::MILLIMETER, 25.4f},      {Units::FOOT, Units::INCH, 12.0f},
    {Units::KILOMETER, Units::MILE, 0.6213712f},  {Units::NANOMETER, Units::MICROMETER, 0.001f},
    {Units::CENTIMETER, Units::DECIMETER, 0.1f},
};

TEST(Units, ConversionFactorIsTargetPerMeterOverSourcePerMeter) {
    for (const auto& c : factorCases) {
        SCOPED_TRACE(GetUnitNames(c.source).singular + " to " + GetUnitNames(c.target).singular);
        EXPECT_FLOAT_EQ(GetUnitConversionFactor(c.source, c.target), c.factor);
    }
    // The loop's EXPECT_FLOAT_EQ accepts a result up to 4 float steps off; this pair must be
    // exact.
    EXPECT_EQ(GetUnitConversionFactor(Units::FOOT, Units::INCH), 12.0f);
}

TEST(Units, ValueOutsideTheTableThrows) {
    // 10 is the first value after INCH, 255 the largest a byte holds.
    for (const int value : {10, 11, 255}) {
        const auto unknown = static_cast<Units>(value);
        EXPECT_FALSE(IsValidUnits(static_cast<std::uint8_t>(value)));
        try {
            GetUnitNames(unknown);
            ADD_FAILURE() << "no exception for " << value;
        } catch (const std::out_of_range& error) {
            // The message is part of the expectation, so rewording it fails here even if the
            // exception type stays.
            EXPECT_STREQ(error.what(), "invalid map<K, T> key");
        }
        EXPECT_THROW(GetUnitConversionFactor(unknown, Units::METER), std::out_of_range);
        EXPECT_THROW(GetUnitConversionFactor(Units::METER, unknown), std::out_of_range);
    }
    EXPECT_TRUE(IsValidUnits(9));
}

struct VectorTextCase {
    glm::vec3 vector;
    const char* separator;
    const char* text;
};

// Six decimals, rounded (0.1234567 gives 0.123457), no exponent for 1e7, and the sign of a
// negative zero is kept.
const VectorTextCase vectorTextCases[] = {
    {{1.0f, 0.0f, 0.0f}, ", ", "1.000000, 0.000000, 0.000000"},
    {{-1.0f, -0.0f, -0.0f}, ", ", "-1.000000, -0.000000, -0.000000"},
    {{0.1234567f, -2.5f, 1234.5f}, ";", "0.123457;-2.500000;1234.500000"},
    {{-0.0000001f, 1e7f, 0.0f}, "", "-0.00000010000000.0000000.000000"},
};

TEST(GlmToString, ComponentsInPrintfFixedNotation) {
    for (const auto& c : vectorTextCases) EXPECT_EQ(glm_ext::ToString(c.vector, c.separator), c.text);
}

}  // namespace
}  // namespace utils
