#pragma once
// A coordinate space: a basis convention with a category and a length unit, the four standard spaces
// and the change-of-space matrices. Point clouds, scans and the data blocks use it; header code.

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <utility>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <nlohmann/json.hpp>

#include "Utils/BasisDefinition.h"
#include "Utils/BinaryStream.h"
#include "Utils/Log.h"
#include "Utils/Units.h"

namespace utils {

// What the coordinates of a space are relative to, stored as one byte.
enum class SpaceCategory : std::uint8_t {
    CUSTOM = 0,
    CAMERA = 1,
    MARKER = 2,
};

constexpr bool IsValidSpaceCategory(std::uint8_t value) { return value <= 2; }

struct SpaceDefinition : BasisDefinition {
    // Version byte written after the basis record; readers refuse newer ones.
    static constexpr std::uint8_t VERSION = 2;

    SpaceDefinition() = default;
    SpaceDefinition(const SpaceDefinition&) = default;
    SpaceDefinition(SpaceDefinition&&) = default;
    SpaceDefinition& operator=(const SpaceDefinition&) = default;
    SpaceDefinition& operator=(SpaceDefinition&&) = default;

    // The basis record, then version, units and category, one byte each.
    void SaveToStream(std::ostream& stream) const override {
        BasisDefinition::SaveToStream(stream);
        WriteByte(VERSION, stream);
        WriteByte(static_cast<std::uint8_t>(units), stream);
        WriteByte(static_cast<std::uint8_t>(category), stream);
    }

    // The basis keys, then "category" and "units" (the unit's abbreviation). Throws std::out_of_range
    // for units outside the table, after the other keys are set.
    void AddToJsonNode(nlohmann::json& node) const override {
        BasisDefinition::AddToJsonNode(node);
        node["category"] = CategoryName(category);
        node["units"] = GetUnitNames(units).abbreviation;
    }

    // Reads the basis record, then the space part of version 0 (which carries the id), 1 (no category:
    // the category is kept) or 2. Returns false without a message for a newer version, the basis part
    // then staying applied; logs and returns false for a truncated record or a units or category byte
    // outside its table, which then leaves the space part unchanged.
    bool LoadFromStream(std::istream& stream) override {
        if (!BasisDefinition::LoadFromStream(stream)) return false;
        const std::uint8_t version = ReadByte(stream);
        if (!stream) return RefuseTruncated("Space definition", "utils::SpaceDefinition::LoadFromStream");
        if (version > VERSION) return false;
        std::string read_id = id;
        if (version == 0) ReadString(read_id, stream);
        const std::uint8_t read_units = ReadByte(stream);
        const std::uint8_t read_category = version >= 2 ? ReadByte(stream) : static_cast<std::uint8_t>(category);
        if (!stream) return RefuseTruncated("Space definition", "utils::SpaceDefinition::LoadFromStream");
        if (!IsValidUnits(read_units)) {
            ulog::Fail("Space definition record has an unknown length unit " + std::to_string(read_units) +
                           "; valid units are 0 to " + std::to_string(UNITS_COUNT - 1) + ".",
                       "utils::SpaceDefinition::LoadFromStream");
            return false;
        }
        if (!IsValidSpaceCategory(read_category)) {
            ulog::Fail("Space definition record has an unknown category " + std::to_string(read_category) +
                           "; valid categories are 0 to 2.",
                       "utils::SpaceDefinition::LoadFromStream");
            return false;
        }
        id = std::move(read_id);
        units = static_cast<Units>(read_units);
        category = static_cast<SpaceCategory>(read_category);
        return true;
    }

    // Carries column vectors of coordinates in this space into the target space: axes and length unit.
    inline glm::mat3 GetChangeOfSpaceMatrix3(const SpaceDefinition& target) const;
    // The 3x3 change of space widened to 4x4, without translation.
    glm::mat4 GetChangeOfSpaceMatrix(const SpaceDefinition& target) const {
        return glm::mat4(GetChangeOfSpaceMatrix3(target));
    }

    SpaceCategory category = SpaceCategory::CUSTOM;
    Units units = Units::MILLIMETER;

private:
    static const char* CategoryName(SpaceCategory category) {
        switch (category) {
            case SpaceCategory::CUSTOM: return "custom";
            case SpaceCategory::CAMERA: return "camera";
            case SpaceCategory::MARKER: return "marker";
        }
        return "";
    }
};

// The id is not compared; units, category and the basis axes are.
inline bool operator==(const SpaceDefinition& a, const SpaceDefinition& b) {
    return a.units == b.units && a.category == b.category &&
           static_cast<const BasisDefinition&>(a) == static_cast<const BasisDefinition&>(b);
}
inline bool operator!=(const SpaceDefinition& a, const SpaceDefinition& b) { return !(a == b); }

inline glm::mat3 SpaceDefinition::GetChangeOfSpaceMatrix3(const SpaceDefinition& target) const {
    if (*this == target) return glm::mat3(1.0f);
    const float scale = GetUnitConversionFactor(units, target.units);
    return glm::mat3(scale) * GetChangeOfBasisMatrix(target);
}

namespace detail {

inline SpaceDefinition MakeStandardSpace(const char* id, SpaceCategory category, AxisDirection up,
                                         AxisDirection forward, Units units) {
    SpaceDefinition space;
    space.id = id;
    space.category = category;
    space.up = up;
    space.forward = forward;
    space.handedness = RIGHT_HANDED;
    space.units = units;
    return space;
}

}  // namespace detail

// Standard spaces, built at load time in every unit that includes this header.
const SpaceDefinition MEVTA_CAMERA_SPACE = detail::MakeStandardSpace(
    "Mevta Camera", SpaceCategory::CAMERA, AxisDirection::MINUS_Y, AxisDirection::PLUS_Z, Units::MILLIMETER);
const SpaceDefinition MEVTA_MARKER_SPACE = detail::MakeStandardSpace(
    "Mevta Marker", SpaceCategory::MARKER, AxisDirection::PLUS_Z, AxisDirection::MINUS_X, Units::MILLIMETER);
const SpaceDefinition ZOLT_CAMERA_SPACE = detail::MakeStandardSpace(
    "ZOLT Camera", SpaceCategory::CAMERA, AxisDirection::PLUS_Y, AxisDirection::MINUS_Z, Units::METER);
const SpaceDefinition ZOLT_MARKER_SPACE = detail::MakeStandardSpace(
    "ZOLT Marker", SpaceCategory::MARKER, AxisDirection::PLUS_Y, AxisDirection::PLUS_Z, Units::METER);

// The standard spaces under their ids; defined after them, so built after them.
const std::map<std::string, SpaceDefinition> STANDARD_SPACES{
    {MEVTA_CAMERA_SPACE.id, MEVTA_CAMERA_SPACE},
    {MEVTA_MARKER_SPACE.id, MEVTA_MARKER_SPACE},
    {ZOLT_CAMERA_SPACE.id, ZOLT_CAMERA_SPACE},
    {ZOLT_MARKER_SPACE.id, ZOLT_MARKER_SPACE},
};

}  // namespace utils
