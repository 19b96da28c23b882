#pragma once
// A named convention for the axes (which signed axis is up, which is forward, the handedness) and the
// matrices between conventions. Scans name their camera basis with one; header code, one copy per library.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "Utils/BinaryStream.h"
#include "Utils/GlmToString.h"
#include "Utils/Log.h"

namespace utils {

// A signed axis, stored as one byte; values above 5 name no axis.
enum class AxisDirection : std::uint8_t {
    PLUS_X = 0,
    PLUS_Y = 1,
    PLUS_Z = 2,
    MINUS_X = 3,
    MINUS_Y = 4,
    MINUS_Z = 5,
};

constexpr bool IsValidAxisDirection(std::uint8_t value) { return value <= 5; }

// Values of BasisDefinition::handedness; any other non-zero byte counts as right-handed in JSON only.
constexpr std::uint8_t LEFT_HANDED = 0;
constexpr std::uint8_t RIGHT_HANDED = 1;

// The unit vector of the direction; negative directions have negative zeros. The zero vector for a
// value that names no axis.
inline glm::vec3 GetAxisVector(AxisDirection direction) {
    switch (direction) {
        case AxisDirection::PLUS_X: return {1.0f, 0.0f, 0.0f};
        case AxisDirection::PLUS_Y: return {0.0f, 1.0f, 0.0f};
        case AxisDirection::PLUS_Z: return {0.0f, 0.0f, 1.0f};
        case AxisDirection::MINUS_X: return -GetAxisVector(AxisDirection::PLUS_X);
        case AxisDirection::MINUS_Y: return -GetAxisVector(AxisDirection::PLUS_Y);
        case AxisDirection::MINUS_Z: return -GetAxisVector(AxisDirection::PLUS_Z);
    }
    return {0.0f, 0.0f, 0.0f};
}

struct BasisDefinition {
    // Version byte written first in every basis record; readers refuse newer ones.
    static constexpr std::uint8_t VERSION = 1;

    BasisDefinition() = default;
    BasisDefinition(const BasisDefinition&) = default;
    BasisDefinition(BasisDefinition&&) = default;
    BasisDefinition& operator=(const BasisDefinition&) = default;
    BasisDefinition& operator=(BasisDefinition&&) = default;

    // Version, id as a length-prefixed string, then up, forward and handedness, one byte each.
    virtual void SaveToStream(std::ostream& stream) const {
        WriteByte(VERSION, stream);
        WriteString(id, stream);
        WriteByte(static_cast<std::uint8_t>(up), stream);
        WriteByte(static_cast<std::uint8_t>(forward), stream);
        WriteByte(handedness, stream);
    }

    // Sets "id", "up", "forward" and "handedness" on the node (a null node becomes an object).
    virtual void AddToJsonNode(nlohmann::json& node) const {
        node["id"] = id;
        node["up"] = glm_ext::ToString(GetAxisVector(up), ", ");
        node["forward"] = glm_ext::ToString(GetAxisVector(forward), ", ");
        node["handedness"] = handedness != LEFT_HANDED ? "right" : "left";
    }

    // Reads a record of version 0 (no id: the id is kept) or 1. Returns false without a message for a
    // newer version; logs and returns false for a truncated record, an axis byte that names no axis or
    // up and forward on one axis.
    // Nothing is changed when false is returned.
    virtual bool LoadFromStream(std::istream& stream) {
        const std::uint8_t version = ReadByte(stream);
        if (!stream) return RefuseTruncated("Basis definition", "utils::BasisDefinition::LoadFromStream");
        if (version > VERSION) return false;
        std::string read_id = id;
        if (version >= 1) ReadString(read_id, stream);
        const std::uint8_t read_up = ReadByte(stream);
        const std::uint8_t read_forward = ReadByte(stream);
        const std::uint8_t read_handedness = ReadByte(stream);
        if (!stream) return RefuseTruncated("Basis definition", "utils::BasisDefinition::LoadFromStream");
        if (!IsValidAxisDirection(read_up) || !IsValidAxisDirection(read_forward)) {
            ulog::Fail("Basis definition record names no axis (up " + std::to_string(read_up) + ", forward " +
                           std::to_string(read_forward) + "); valid directions are 0 to 5.",
                       "utils::BasisDefinition::LoadFromStream");
            return false;
        }
        // Up and forward on one axis span no basis: every change of basis would be NaN.
        if (read_up % 3 == read_forward % 3) {
            ulog::Fail("Basis definition record has up and forward on one axis (up " + std::to_string(read_up) +
                           ", forward " + std::to_string(read_forward) + ").",
                       "utils::BasisDefinition::LoadFromStream");
            return false;
        }
        id = std::move(read_id);
        up = static_cast<AxisDirection>(read_up);
        forward = static_cast<AxisDirection>(read_forward);
        handedness = read_handedness;
        return true;
    }

    virtual ~BasisDefinition() = default;

    // Columns: the third axis, up and forward. The third axis is up x forward when handedness is
    // exactly 1, else forward x up.
    glm::mat3 GetAxisMatrix() const {
        const glm::vec3 u = GetAxisVector(up);
        const glm::vec3 f = GetAxisVector(forward);
        const glm::vec3 t = handedness == RIGHT_HANDED ? glm::cross(u, f) : glm::cross(f, u);
        return glm::mat3(t, u, f);
    }

    // Carries column vectors of coordinates in this basis into the target basis.
    inline glm::mat3 GetChangeOfBasisMatrix(const BasisDefinition& target) const;

    std::string id = "custom";
    AxisDirection up = AxisDirection::PLUS_Y;
    AxisDirection forward = AxisDirection::PLUS_Z;
    std::uint8_t handedness = RIGHT_HANDED;

protected:
    static bool RefuseTruncated(const std::string& record, const std::string& caller) {
        ulog::Fail(record + " record is truncated.", caller);
        return false;
    }
};

// The id is not compared: the same axes under two names are the same basis.
inline bool operator==(const BasisDefinition& a, const BasisDefinition& b) {
    return a.up == b.up && a.forward == b.forward && a.handedness == b.handedness;
}
inline bool operator!=(const BasisDefinition& a, const BasisDefinition& b) { return !(a == b); }

inline glm::mat3 BasisDefinition::GetChangeOfBasisMatrix(const BasisDefinition& target) const {
    if (*this == target) return glm::mat3(1.0f);
    return target.GetAxisMatrix() * glm::inverse(GetAxisMatrix());
}

}  // namespace utils
