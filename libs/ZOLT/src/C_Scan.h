#pragma once
// Narrow wrapper of a scan for hosts that want raw pointers and counts: the point-cloud wrapper's
// interface plus resolution, pixels and camera, with camera bases given in the "ZOLT Camera" convention.

#include <cstdint>

#include <glm/glm.hpp>

#include "ZOLT/src/C_PointCloud.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/ScanCameraParams.h"
#include "zolt_export.h"

namespace zolt {

// Owns one zolt::Scan; Resize and Append are refused by the scan (logged only).
class ZOLT_EXPORT C_Scan : public C_PointCloud {
public:
    static const glm::vec3 CAMERA_SPACE_FORWARD;
    static const glm::vec3 CAMERA_SPACE_RIGHT;
    static const glm::vec3 CAMERA_SPACE_UP;

    C_Scan();
    C_Scan(const C_Scan& other);
    C_Scan(C_Scan&& other) noexcept;
    C_Scan& operator=(const C_Scan& other);
    C_Scan& operator=(C_Scan&& other) noexcept;
    ~C_Scan() override;

    // Leaves the scan without a space.
    void Transform(const glm::mat4& m) override;

    void SetResolution(const glm::uvec2& resolution);
    glm::uvec2 GetResolution() const;
    std::uint32_t GetWidth() const;
    std::uint32_t GetHeight() const;
    void SetCameraParams(const ScanCameraParams& params);
    const ScanCameraParams& GetCameraParams() const;
    void SetCameraPosition(const glm::vec3& position);
    const glm::vec3& GetCameraPosition() const;
    // Basis columns in the "ZOLT Camera" convention (right, up, backward).
    void SetCameraBasis(const glm::mat3& basis);
    glm::mat3 GetCameraBasis() const;
    // GetSize() pixel coordinates, in point order.
    const glm::uvec2* GetCoords() const;
    bool IsPointAt(const glm::uvec2& pixel) const;
    bool IsPointAt(std::uint32_t x, std::uint32_t y) const;
    std::uint32_t AddPointAt(const glm::uvec2& pixel);
    std::uint32_t AddPointAt(std::uint32_t x, std::uint32_t y);
    // Reads count pixels from the array; see zolt::Scan::AddPointsAt.
    std::uint32_t AddPointsAt(const glm::uvec2* pixels, std::uint32_t count);
    std::uint32_t GetPointAt(const glm::uvec2& pixel) const;
    std::uint32_t GetPointAt(std::uint32_t x, std::uint32_t y) const;
    static bool GetCameraUV(const glm::vec3& point, const ScanCameraParams& params, glm::vec2& uv);

protected:
    Scan& GetScan();
    const Scan& GetScan() const;
};

}  // namespace zolt
