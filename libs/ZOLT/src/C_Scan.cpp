/*
 * Adds the scan operations to the point-cloud wrapper without any state of its own: the scan is
 * the cloud owned by the base class. The default constructor puts a Scan there, copies and moves
 * are left to the base, and its type check on assignment keeps a scan in place. The methods reach
 * it through GetScan and forward, fixing the camera convention and turning raw arrays into vectors
 * where needed.
 */
#include "ZOLT/src/C_Scan.h"

#include <utility>
#include <vector>

#include "Utils/SpaceDefinition.h"

namespace zolt {

// Literal values rather than copies of zolt::Scan's constants: they must hold as soon as the library is
// loaded, whatever the order in which its units are initialised.
const glm::vec3 C_Scan::CAMERA_SPACE_FORWARD{0.0f, 0.0f, -1.0f};
const glm::vec3 C_Scan::CAMERA_SPACE_RIGHT{1.0f, 0.0f, 0.0f};
// Right × up is (1,0,0) × (0,1,0) = (0,0,1), the opposite of forward, so the three agree with a
// right-handed right, up, backward basis.
const glm::vec3 C_Scan::CAMERA_SPACE_UP{0.0f, 1.0f, 0.0f};

C_Scan::C_Scan() : C_PointCloud(new Scan()) {}

// The base clones by run-time type, so a wrapped Scan is copied as a Scan and not cut down to a
// point cloud.
C_Scan::C_Scan(const C_Scan& other) : C_PointCloud(other) {}

C_Scan::C_Scan(C_Scan&& other) noexcept : C_PointCloud(std::move(other)) {}

C_Scan& C_Scan::operator=(const C_Scan& other)
{
    // The base may refuse: when this wrapper holds a scan and the other was moved from, the call
    // only logs and the present scan stays.
    C_PointCloud::operator=(other);
    return *this;
}

C_Scan& C_Scan::operator=(C_Scan&& other) noexcept
{
    C_PointCloud::operator=(std::move(other));
    return *this;
}

C_Scan::~C_Scan() = default;

Scan& C_Scan::GetScan()
{
    // An unchecked cast, valid because the constructors install a scan and the base's assignments
    // do not replace one with another kind of cloud. New code that sets the cloud must keep to
    // this.
    return static_cast<Scan&>(GetPointCloud());
}

const Scan& C_Scan::GetScan() const
{
    return static_cast<const Scan&>(GetPointCloud());
}

void C_Scan::Transform(const glm::mat4& m)
{
    // Called on the Scan type, so the lookup of Transform starts there and not in PointCloud.
    GetScan().Transform(m, std::nullopt);
}

void C_Scan::SetResolution(const glm::uvec2& resolution)
{
    GetScan().SetResolution(resolution);
}

glm::uvec2 C_Scan::GetResolution() const
{
    return GetScan().GetResolution();
}

std::uint32_t C_Scan::GetWidth() const
{
    return GetScan().GetWidth();
}

std::uint32_t C_Scan::GetHeight() const
{
    return GetScan().GetHeight();
}

void C_Scan::SetCameraParams(const ScanCameraParams& params)
{
    GetScan().SetCameraParams(params);
}

const ScanCameraParams& C_Scan::GetCameraParams() const
{
    return GetScan().GetCameraParams();
}

void C_Scan::SetCameraPosition(const glm::vec3& position)
{
    GetScan().SetCameraPosition(position);
}

const glm::vec3& C_Scan::GetCameraPosition() const
{
    return GetScan().GetCameraPosition();
}

void C_Scan::SetCameraBasis(const glm::mat3& basis)
{
    GetScan().SetCameraBasis(basis, utils::ZOLT_CAMERA_SPACE);
}

glm::mat3 C_Scan::GetCameraBasis() const
{
    // Names the same space as SetCameraBasis, so callers read and write bases in one convention;
    // change both together.
    return GetScan().GetCameraBasis(utils::ZOLT_CAMERA_SPACE);
}

const glm::uvec2* C_Scan::GetCoords() const
{
    return GetScan().GetCoords().data();
}

bool C_Scan::IsPointAt(const glm::uvec2& pixel) const
{
    return GetScan().IsPointAt(pixel);
}

bool C_Scan::IsPointAt(std::uint32_t x, std::uint32_t y) const
{
    return GetScan().IsPointAt(x, y);
}

std::uint32_t C_Scan::AddPointAt(const glm::uvec2& pixel)
{
    return GetScan().AddPointAt(pixel);
}

std::uint32_t C_Scan::AddPointAt(std::uint32_t x, std::uint32_t y)
{
    return GetScan().AddPointAt(x, y);
}

std::uint32_t C_Scan::AddPointsAt(const glm::uvec2* pixels, std::uint32_t count)
{
    std::vector<glm::uvec2> list;
    if (pixels) {
        // Copies the caller's pixels; a null array gives an empty list whatever the count says.
        list.assign(pixels, pixels + count);
    }
    return GetScan().AddPointsAt(list);
}

std::uint32_t C_Scan::GetPointAt(const glm::uvec2& pixel) const
{
    return GetScan().GetPointAt(pixel);
}

std::uint32_t C_Scan::GetPointAt(std::uint32_t x, std::uint32_t y) const
{
    return GetScan().GetPointAt(x, y);
}

bool C_Scan::GetCameraUV(const glm::vec3& point, const ScanCameraParams& params, glm::vec2& uv)
{
    return Scan::GetCameraUV(point, params, uv);
}

}  // namespace zolt
