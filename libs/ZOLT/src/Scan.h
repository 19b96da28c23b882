#pragma once
// Organised range scan: a point cloud whose points sit on the pixel grid of the camera that captured them,
// with the pixel of every point, a pixel-to-point index grid and the camera pose and intrinsics.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/Grid.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/ScanCameraParams.h"
#include "zolt_export.h"

namespace zolt {

// Points are added only at free pixels (AddPointAt, AddPointsAt), never by resizing or appending; every
// erase, transform, copy or clear keeps pixel coordinates, index grid and camera consistent.
class ZOLT_EXPORT Scan : public PointCloud {
public:
    // Cell value of a pixel without a point.
    static constexpr std::uint32_t INVALID_INDEX = 0xFFFFFFFFu;
    // Axes of the "ZOLT Camera" convention.
    static const glm::vec3 CAMERA_SPACE_FORWARD;
    static const glm::vec3 CAMERA_SPACE_RIGHT;
    static const glm::vec3 CAMERA_SPACE_UP;

    // Empty, 0 x 0 grid, camera at the origin with identity basis in the "ZOLT Camera" basis definition.
    Scan();
    Scan(const Scan& other);
    // The source is left an empty scan with a 0 x 0 grid.
    Scan(Scan&& other) noexcept;
    Scan& operator=(const Scan& other);
    Scan& operator=(Scan&& other) noexcept;
    ~Scan() override;

    // Also reserves room for n pixel coordinates.
    void Reserve(std::uint32_t n) override;
    void ShrinkToFit() override;
    // Drops the points and the grid (0 x 0); the camera and the timestamp stay.
    void Clear() override;
    // Moves points and camera; the camera axes stay unit length and the basis definition stays.
    void Transform(const glm::mat4& m, const std::optional<utils::SpaceDefinition>& space) override;
    // Clears the scan, then fills it with the first scan of the file; only block files hold scans.
    bool Import(const std::string& path) override;
    bool Export(const std::string& path) const override;
    // Adds the other scan's properties and space, takes its resolution and camera; no points, no timestamp.
    virtual void ClonePropertiesOf(const Scan& other);

    // (width, height). Shrinking erases the points outside the new size; growing keeps every point.
    void SetResolution(const glm::uvec2& resolution);
    glm::uvec2 GetResolution() const;
    std::uint32_t GetWidth() const;
    std::uint32_t GetHeight() const;
    // Pixel (x, y) of every point, in point order.
    const std::vector<glm::uvec2>& GetCoords() const;
    bool IsPointAt(std::uint32_t x, std::uint32_t y) const;
    bool IsPointAt(const glm::uvec2& pixel) const;
    // INVALID_INDEX for a free pixel or one outside the grid.
    std::uint32_t GetPointAt(std::uint32_t x, std::uint32_t y) const;
    std::uint32_t GetPointAt(const glm::uvec2& pixel) const;
    // Index of the new point (properties uninitialised), or INVALID_INDEX when the pixel is outside the
    // grid or taken.
    std::uint32_t AddPointAt(std::uint32_t x, std::uint32_t y);
    std::uint32_t AddPointAt(const glm::uvec2& pixel);
    // Adds one point per pixel in list order and returns the index of the first; INVALID_INDEX, with
    // nothing added, when a pixel is outside the grid, taken, or named twice in the list.
    std::uint32_t AddPointsAt(const std::vector<glm::uvec2>& pixels);

    void SetCameraPosition(const glm::vec3& position);
    const glm::vec3& GetCameraPosition() const;
    // Columns are the camera's axes in cloud coordinates; the definition names which is up and forward.
    void SetCameraBasis(const glm::mat3& basis, const utils::BasisDefinition& definition);
    // The basis expressed in another definition.
    glm::mat3 GetCameraBasis(const utils::BasisDefinition& definition) const;
    // Re-expresses the stored basis in the given definition and keeps that definition; the view matrix
    // is left as it was.
    void ChangeCameraBasisDefinition(const utils::BasisDefinition& definition);
    utils::BasisDefinition GetCameraBasisDefinition() const;
    std::string GetCameraBasisDefinitionId() const;
    glm::vec3 GetCameraForward() const;
    glm::vec3 GetCameraUp() const;
    // The given view matrix is replaced by the one of the current camera pose.
    void SetCameraParams(const ScanCameraParams& params);
    const ScanCameraParams& GetCameraParams() const;
    // Projects a point into the distorted camera image (pixel centres at +0.5); false for a point at depth
    // 0 in camera space, and uv is then untouched.
    static bool GetCameraUV(const glm::vec3& point, const ScanCameraParams& params, glm::vec2& uv);

    // [x][y] arrays of width x height: the distance of each point from the position (0 where no point).
    static std::vector<std::vector<float>> ComputeDepthMap(const Scan& scan);
    static std::vector<std::vector<float>> ComputeDepthMap(const Scan& scan, const glm::vec3& position);
    // [x][y] arrays of width x height: the point index at each pixel, INVALID_INDEX where no point.
    static std::vector<std::vector<std::uint32_t>> ComputeIndexMap(const Scan& scan);

    // Capture time in the caller's unit.
    std::optional<double> GetTimestamp() const;
    void SetTimestamp(std::optional<double> timestamp);

protected:
    // Drops the last n pixel coordinates and rebuilds the index grid from the remaining ones.
    void TruncateSize(std::uint64_t n) override;
    void MakeCloneOf(const Scan& other);

private:
    // A scan grows only by pixels: these refuse with a logged failure and return false.
    bool Resize(std::uint32_t n) override;
    bool Append(const PointCloud& other) override;
    void ExecuteCopyCommands(const std::vector<CopyCommand>& commands) override;

    bool IsNullPointAt(std::uint32_t x, std::uint32_t y) const;
    bool IsNullPointAt(const glm::uvec2& pixel) const;
    void UpdateCameraViewMatrix();

    Grid<std::uint32_t> index_grid_;
    std::vector<glm::uvec2> coords_;
    glm::vec3 camera_position_{0.0f};
    glm::mat3 camera_basis_{1.0f};
    utils::BasisDefinition camera_basis_definition_;
    ScanCameraParams camera_params_;
    std::optional<double> timestamp_;
};

}  // namespace zolt
