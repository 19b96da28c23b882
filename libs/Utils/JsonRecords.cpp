#include "Utils/JsonRecords.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "Utils/Log.h"

namespace utils {
namespace {

constexpr float kTolerance = 0.0001f;

bool Near(float a, float b) { return std::fabs(a - b) < kTolerance; }

// Tokens are maximal runs of characters other than comma and space.
std::vector<std::string> SplitOnCommasAndSpaces(const std::string& text) {
    std::vector<std::string> tokens;
    std::string current;
    for (const char c : text) {
        if (c == ',' || c == ' ') {
            if (!current.empty()) tokens.push_back(std::move(current));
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
        value = std::stoll(token, nullptr, 10);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoul argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoul argument out of range");
    }
    const unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    if (magnitude > 0xFFFFFFFFull) throw std::out_of_range("stoul argument out of range");
    const auto low = static_cast<std::uint32_t>(magnitude);
    return value < 0 ? static_cast<std::uint32_t>(0u - low) : low;
}

}  // namespace

std::string SerializableJson::Serialize() const {
    nlohmann::json node;
    AddToJsonNode(node);
    return node.dump();
}

bool SerializableJson::Deserialize(const std::string& text) {
    try {
        return ReadFromJsonNode(nlohmann::json::parse(text));
    } catch (const std::exception& error) {
        ulog::Fail(std::string("Input JSON can not be deserialized: ") + error.what(),
                   "utils::SerializableJson::Deserialize");
        return false;
    }
}

void IntrinsicParams::AddToJsonNode(nlohmann::json& node) const {
    node["fx"] = static_cast<double>(fx);
    node["fy"] = static_cast<double>(fy);
    node["cx"] = static_cast<double>(cx);
    node["cy"] = static_cast<double>(cy);
}

bool IntrinsicParams::ReadFromJsonNode(const nlohmann::json& node) {
    fx = node.at("fx").get<float>();
    fy = node.at("fy").get<float>();
    cx = node.at("cx").get<float>();
    cy = node.at("cy").get<float>();
    return true;
}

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
    IntrinsicParams::ReadFromJsonNode(node);
    const auto tokens = SplitOnCommasAndSpaces(node.at("resolution").get<std::string>());
    if (tokens.size() != 2) {
        ulog::Fail("JSON parameter \"resolution\" value can not be parsed to 2D vector.",
                   "tolmic::ObjectParams::Deserialize");
        return false;
    }
    resolution.x = ToUint32(tokens[0]);
    resolution.y = ToUint32(tokens[1]);
    baseline = node.at("baseline").get<float>();
    camera_angle = node.at("camera_angle").get<float>();
    projector_angle = node.at("projector_angle").get<float>();
    projector_fovx = node.at("projector_fovx").get<float>();
    projector_fovy = node.at("projector_fovy").get<float>();
    near_range = node.at("near_range").get<float>();
    far_range = node.at("far_range").get<float>();
    return true;
}

bool ScannerParams::IsValid() const {
    constexpr const char* kCaller = "utils::ScannerParams::IsValid";
    bool valid = true;
    const auto fail = [&](const char* name, const char* ending) {
        ulog::Fail(std::string("Scanner parameter \"") + name + "\"" + ending, kCaller);
        valid = false;
    };
    if (resolution.x == 0) fail("resolution.x", " can not be zero.");
    if (resolution.y == 0) fail("resolution.y", " can not be zero.");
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
    return static_cast<const IntrinsicParams&>(a) == static_cast<const IntrinsicParams&>(b) &&
           a.resolution.x == b.resolution.x && a.resolution.y == b.resolution.y &&
           Near(a.baseline, b.baseline) && Near(a.camera_angle, b.camera_angle) &&
           Near(a.projector_angle, b.projector_angle) && Near(a.projector_fovx, b.projector_fovx) &&
           Near(a.projector_fovy, b.projector_fovy) && Near(a.near_range, b.near_range) &&
           Near(a.far_range, b.far_range);
}

bool operator!=(const ScannerParams& a, const ScannerParams& b) { return !(a == b); }

}  // namespace utils
