/*
 * Turns camera and scanner parameter records into compact JSON text and back, and checks a scanner
 * record's values. Serialize and Deserialize hold the shared frame and reach each record's own
 * keys through the virtual AddToJsonNode and ReadFromJsonNode; the scanner versions run the
 * intrinsics versions first, so both sets of keys lie side by side in one object. Reading assigns
 * field by field, and bad values travel as exceptions up to Deserialize, which logs them. Range
 * checks are separate: Deserialize does not call IsValid, so a caller that needs positive values
 * has to ask for it.
 */
#include "Utils/JsonRecords.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "Utils/Log.h"

namespace utils {
namespace {

// An absolute tolerance, not a relative one: from 1024 upward neighbouring floats lie at least
// 0.00012 apart, so there only identical values compare as near.
constexpr float kTolerance = 0.0001f;

// False when either value is NaN, so a record holding a NaN does not even equal itself.
bool Near(float a, float b) { return std::fabs(a - b) < kTolerance; }

// Tokens are maximal runs of characters other than comma and space.
std::vector<std::string> SplitOnCommasAndSpaces(const std::string& text) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : text) {
        // "1920, 1080" gives "1920" and "1080": the empty run between comma and space is dropped.
        // A tab is no separator and stays in its token.
        if (c == ',' || c == ' ') {
            if (!current.empty()) tokens.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next token
            // is collected.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}

// Decimal text to a 32-bit unsigned value with the classic unsigned-long rules on every platform:
// leading white space skipped, a minus sign negates modulo 2^32, trailing non-digits ignored.
std::uint32_t ToUint32(const std::string& token) {
    long long value = 0;
    try {
        // Parsed as long long because the width of long differs between platforms. The exceptions
        // are rethrown with fixed texts, since what() ends up in the log line of Deserialize.
        value = std::stoll(token, nullptr, 10);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoul argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoul argument out of range");
    }
    // Negated as unsigned, because negating the smallest long long would overflow.
    const unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // The limit applies to the magnitude, before the sign: "-1" has magnitude 1 and returns
    // 4294967295, while "4294967296" throws.
    if (magnitude > 0xFFFFFFFFull) throw std::out_of_range("stoul argument out of range");
    const auto low = static_cast<std::uint32_t>(magnitude);
    return value < 0 ? static_cast<std::uint32_t>(0u - low) : low;
}

// The number under key as a float: refused (with the key in the message) when it is not a number, not
// finite, or too large for a float, rather than loaded as infinity.
float ReadFloat(const nlohmann::json& node, const char* key) {
    const nlohmann::json& value = node.at(key);
    if (!value.is_number()) {
        throw std::invalid_argument(std::string("JSON parameter \"") + key + "\" is not a number.");
    }
    const double number = value.get<double>();
    constexpr double kLargest = FLT_MAX;
    // Texts just above the largest float (such as 3.4028235e38) still round to it.
    const double rounds_to_largest = kLargest + std::ldexp(1.0, 103);
    // The bound is FLT_MAX plus half the gap between the largest floats (2^103), the point from
    // which rounding to nearest would give infinity; hence >= and not >.
    if (!std::isfinite(number) || std::fabs(number) >= rounds_to_largest) {
        throw std::out_of_range(std::string("JSON parameter \"") + key + "\" is not a finite 32-bit number.");
    }
    // Clamped by hand, as converting a double beyond the float range is undefined behaviour.
    if (std::fabs(number) > kLargest) return number < 0 ? -FLT_MAX : FLT_MAX;
    return static_cast<float>(number);
}

}  // namespace

std::string SerializableJson::Serialize() const {
    nlohmann::json node;
    AddToJsonNode(node);
    // Texts such as ids need not be valid UTF-8; such bytes are replaced rather than thrown over.
    return node.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool SerializableJson::Deserialize(const std::string& text) {
    try {
        // A false from the record itself is passed on without the message below; only exceptions
        // are logged here.
        return ReadFromJsonNode(nlohmann::json::parse(text));
    } catch (const std::exception& error) {
        ulog::Fail(std::string("Input JSON can not be deserialized: ") + error.what(),
                   "utils::SerializableJson::Deserialize");
        return false;
    }
}

void IntrinsicParams::AddToJsonNode(nlohmann::json& node) const {
    // Widening to double is exact, so narrowing on reading restores the same float. A NaN or
    // infinity is dumped as null, which ReadFloat then refuses.
    node["fx"] = static_cast<double>(fx);
    node["fy"] = static_cast<double>(fy);
    node["cx"] = static_cast<double>(cx);
    node["cy"] = static_cast<double>(cy);
}

bool IntrinsicParams::ReadFromJsonNode(const nlohmann::json& node) {
    fx = ReadFloat(node, "fx");
    fy = ReadFloat(node, "fy");
    cx = ReadFloat(node, "cx");
    cy = ReadFloat(node, "cy");
    return true;
}

// Half the width over the focal length is the tangent of half the angle: cx = fx = 500 gives 2 *
// atan(1), about 1.571 radians.
float IntrinsicParams::GetFovX() const { return 2.0f * std::atan(cx / fx); }

float IntrinsicParams::GetFovY() const { return 2.0f * std::atan(cy / fy); }

void ScannerParams::AddToJsonNode(nlohmann::json& node) const {
    IntrinsicParams::AddToJsonNode(node);
    node["resolution"] = std::to_string(resolution.x) + ", " + std::to_string(resolution.y);
    node["baseline"] = static_cast<double>(baseline);
    node["camera_angle"] = static_cast<double>(camera_angle);
    node["projector_angle"] = static_cast<double>(projector_angle);
    node["projector_fovx"] = static_cast<double>(projector_fovx);
    node["projector_fovy"] = static_cast<double>(projector_fovy);
    node["near_range"] = static_cast<double>(near_range);
    node["far_range"] = static_cast<double>(far_range);
}

bool ScannerParams::ReadFromJsonNode(const nlohmann::json& node) {
    // The result needs no test: the intrinsics version returns true or throws.
    IntrinsicParams::ReadFromJsonNode(node);
    const auto tokens = SplitOnCommasAndSpaces(node.at("resolution").get<std::string>());
    // By this point the intrinsics are already overwritten; the fields from resolution on keep
    // their old values.
    if (tokens.size() != 2) {
        ulog::Fail("JSON parameter \"resolution\" value can not be parsed to 2D vector.",
                   "tolmic::ObjectParams::Deserialize");
        return false;
    }
    resolution.x = ToUint32(tokens[0]);
    resolution.y = ToUint32(tokens[1]);
    baseline = ReadFloat(node, "baseline");
    camera_angle = ReadFloat(node, "camera_angle");
    projector_angle = ReadFloat(node, "projector_angle");
    projector_fovx = ReadFloat(node, "projector_fovx");
    projector_fovy = ReadFloat(node, "projector_fovy");
    near_range = ReadFloat(node, "near_range");
    far_range = ReadFloat(node, "far_range");
    return true;
}

// Goes through every check instead of stopping at the first failure. A default-constructed record
// logs six errors: both resolution sides and the four intrinsics.
bool ScannerParams::IsValid() const {
    constexpr const char* kCaller = "utils::ScannerParams::IsValid";
    bool valid = true;
    const auto fail = [&](const char* name, const char* ending) {
        ulog::Fail(std::string("Scanner parameter \"") + name + "\"" + ending, kCaller);
        valid = false;
    };
    if (resolution.x == 0) fail("resolution.x", " can not be zero.");
    if (resolution.y == 0) fail("resolution.y", " can not be zero.");
    // The two angles are not listed, so zero and negative angles are accepted.
    const struct {
        const char* name;
        float value;
    } positives[] = {{"fx", fx},
                     {"fy", fy},
                     {"cx", cx},
                     {"cy", cy},
                     {"baseline", baseline},
                     {"projector_fovx", projector_fovx},
                     {"projector_fovy", projector_fovy},
                     {"near_range", near_range},
                     {"far_range", far_range}};
    for (const auto& check : positives) {
        // Written as "not greater" so that NaN passes, as the check has always done.
        if (check.value <= FLT_EPSILON) fail(check.name, " must be a positive non-zero value.");
    }
    return valid;
}

bool operator==(const IntrinsicParams& a, const IntrinsicParams& b) {
    return Near(a.fx, b.fx) && Near(a.fy, b.fy) && Near(a.cx, b.cx) && Near(a.cy, b.cy);
}

bool operator!=(const IntrinsicParams& a, const IntrinsicParams& b) { return !(a == b); }

bool operator==(const ScannerParams& a, const ScannerParams& b) {
    // The casts select the intrinsics overload; without them this operator would call itself
    // without end.
    return static_cast<const IntrinsicParams&>(a) == static_cast<const IntrinsicParams&>(b) &&
           a.resolution.x == b.resolution.x && a.resolution.y == b.resolution.y &&
           Near(a.baseline, b.baseline) && Near(a.camera_angle, b.camera_angle) &&
           Near(a.projector_angle, b.projector_angle) && Near(a.projector_fovx, b.projector_fovx) &&
           Near(a.projector_fovy, b.projector_fovy) && Near(a.near_range, b.near_range) &&
           Near(a.far_range, b.far_range);
}

bool operator!=(const ScannerParams& a, const ScannerParams& b) { return !(a == b); }

}  // namespace utils
