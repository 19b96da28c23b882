#pragma once
// Length units with their names and conversion factors, stored as one byte in every record.
// Space definitions, the data blocks and the exporters use them; header code, one copy per library.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace utils {

enum class Units : std::uint8_t {
    KILOMETER = 0,
    METER = 1,
    DECIMETER = 2,
    CENTIMETER = 3,
    MILLIMETER = 4,
    MICROMETER = 5,
    NANOMETER = 6,
    MILE = 7,
    FOOT = 8,
    INCH = 9,
};

// Units held in a stored byte.
constexpr std::uint8_t UNITS_COUNT = 10;

constexpr bool IsValidUnits(std::uint8_t value) { return value < UNITS_COUNT; }

struct UnitNames {
    std::string singular;
    std::string plural;
    std::string abbreviation;
};

namespace detail {

template <typename Value>
const Value& LookUpUnit(const std::map<Units, Value>& table, Units units) {
    const auto found = table.find(units);
    if (found == table.end()) throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}

}  // namespace detail

// Throws std::out_of_range for a value outside the table.
inline const UnitNames& GetUnitNames(Units units) {
    static const std::map<Units, UnitNames> names{
        {Units::KILOMETER, {"kilometer", "kilometers", "km"}},
        {Units::METER, {"meter", "meters", "m"}},
        {Units::DECIMETER, {"decimeter", "decimeters", "dm"}},
        {Units::CENTIMETER, {"centimeter", "centimeters", "cm"}},
        {Units::MILLIMETER, {"millimeter", "millimeters", "mm"}},
        {Units::MICROMETER, {"micrometer", "micrometers", "um"}},
        {Units::NANOMETER, {"nanometer", "nanometers", "nm"}},
        {Units::MILE, {"mile", "miles", "mi"}},
        {Units::FOOT, {"foot", "feet", "ft"}},
        {Units::INCH, {"inch", "inches", "in"}},
    };
    return detail::LookUpUnit(names, units);
}

// The factor that turns a length in the source unit into one in the target unit. Throws
// std::out_of_range for a value outside the table.
inline float GetUnitConversionFactor(Units source, Units target) {
    static const std::map<Units, float> unitsPerMeter{
        {Units::KILOMETER, 0.001f},   {Units::METER, 1.0f},         {Units::DECIMETER, 10.0f},
        {Units::CENTIMETER, 100.0f},  {Units::MILLIMETER, 1000.0f}, {Units::MICROMETER, 1000000.0f},
        {Units::NANOMETER, 1e9f},     {Units::MILE, 0.0006213712f}, {Units::FOOT, 3.28084f},
        {Units::INCH, 39.37008f},
    };
    const float from = detail::LookUpUnit(unitsPerMeter, source);
    return detail::LookUpUnit(unitsPerMeter, target) / from;
}

}  // namespace utils
