#pragma once
// Parameter records that read and write themselves as compact JSON: the pinhole camera intrinsics and
// the parameters of a camera-projector scanner. Scans extend the intrinsics with lens distortion.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "utils_export.h"

namespace utils {

struct UTILS_EXPORT SerializableJson {
    SerializableJson() = default;
    SerializableJson(const SerializableJson&) = default;
    SerializableJson(SerializableJson&&) = default;
    SerializableJson& operator=(const SerializableJson&) = default;
    SerializableJson& operator=(SerializableJson&&) = default;
    virtual ~SerializableJson() = default;

    // Writes the record's keys into node (a null node becomes an object).
    virtual void AddToJsonNode(nlohmann::json& node) const = 0;
    // Lets the JSON library's exceptions pass, and throws std::invalid_argument or std::out_of_range for a
    // value that is not a number or not a finite float.
    virtual bool ReadFromJsonNode(const nlohmann::json& node) = 0;

    // Compact text, keys sorted; bytes of texts that are not valid UTF-8 are replaced, never thrown over.
    std::string Serialize() const;
    // Logs and returns false on any parse or read failure; fields read before it keep their values.
    bool Deserialize(const std::string& text);
};

// Pinhole intrinsics in pixels.
struct UTILS_EXPORT IntrinsicParams : SerializableJson {
    IntrinsicParams() = default;
    IntrinsicParams(float fx, float fy, float cx, float cy) : fx(fx), fy(fy), cx(cx), cy(cy) {}

    void AddToJsonNode(nlohmann::json& node) const override;
    bool ReadFromJsonNode(const nlohmann::json& node) override;

    // Field of view in radians, taking the principal point as the image half-size.
    float GetFovX() const;
    float GetFovY() const;

    float fx = 0.0f;
    float fy = 0.0f;
    float cx = 0.0f;
    float cy = 0.0f;
};

struct UTILS_EXPORT Resolution {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

// A camera (its intrinsics) and a projector with their geometry and working range.
struct UTILS_EXPORT ScannerParams : IntrinsicParams {
    ScannerParams() = default;

    void AddToJsonNode(nlohmann::json& node) const override;
    bool ReadFromJsonNode(const nlohmann::json& node) override;
    // Logs one error per failed check.
    bool IsValid() const;

    Resolution resolution;
    float baseline = 350.0f;
    float camera_angle = 11.75f;
    float projector_angle = 11.75f;
    float projector_fovx = 47.5f;
    float projector_fovy = 36.0f;
    float near_range = 458.0f;
    float far_range = 1118.0f;
};

// Values equal within 0.0001.
UTILS_EXPORT bool operator==(const IntrinsicParams& a, const IntrinsicParams& b);
UTILS_EXPORT bool operator!=(const IntrinsicParams& a, const IntrinsicParams& b);
UTILS_EXPORT bool operator==(const ScannerParams& a, const ScannerParams& b);
UTILS_EXPORT bool operator!=(const ScannerParams& a, const ScannerParams& b);

}  // namespace utils
