/*
 * Ties each point of a cloud to one pixel of a camera image. Three stores describe the same points
 * and must change together: the base class buffers, coords_ with the pixel of point i at entry i,
 * and index_grid_ with i in the cell of that pixel. Adding claims a free cell and grows the other
 * two; removal moves and cuts coords_, then refills the grid from it. The camera pose is kept
 * beside them, and its setters rebuild the view matrix. A resolution has to be set before the
 * first point can be added.
 */
#include "ZOLT/src/Scan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "Utils/Log.h"

namespace zolt {

// Right cross up gives (0, 0, 1), the opposite of forward, so the frame is right-handed, as the
// lookAtRH call in UpdateCameraViewMatrix expects.
const glm::vec3 Scan::CAMERA_SPACE_FORWARD{0.0f, 0.0f, -1.0f};
const glm::vec3 Scan::CAMERA_SPACE_RIGHT{1.0f, 0.0f, 0.0f};
const glm::vec3 Scan::CAMERA_SPACE_UP{0.0f, 1.0f, 0.0f};

namespace {

// The column of the basis that an axis byte names, with its sign; zero for an unknown byte.
glm::vec3 SignedBasisColumn(const glm::mat3& basis, std::uint8_t axis)
{
    // Bytes 0 to 2 name columns 0 to 2, and 3 to 5 the same columns negated. With an identity
    // basis, byte 5 gives column 5 % 3 = 2 and sign -1, hence (0, 0, -1). Larger bytes read column
    // 0 times zero, so the column index stays in range.
    const float sign = axis <= 2 ? 1.0f : (axis <= 5 ? -1.0f : 0.0f);
    const int column = axis <= 5 ? axis % 3 : 0;
    return basis[column] * sign;
}

}  // namespace

Scan::Scan() : camera_basis_definition_(utils::ZOLT_CAMERA_SPACE) {}

// The base starts empty because MakeCloneOf copies the buffers; copying them in the initialiser
// too would do that work twice.
Scan::Scan(const Scan& other) : PointCloud(), camera_basis_definition_(utils::ZOLT_CAMERA_SPACE)
{
    MakeCloneOf(other);
}

// The base constructor takes only the PointCloud part of the source, so the members of Scan can
// still be read from it afterwards.
Scan::Scan(Scan&& other) noexcept
    : PointCloud(std::move(other)),
      index_grid_(std::move(other.index_grid_)),
      coords_(std::move(other.coords_)),
      camera_position_(other.camera_position_),
      camera_basis_(other.camera_basis_),
      camera_basis_definition_(other.camera_basis_definition_),
      camera_params_(other.camera_params_),
      timestamp_(other.timestamp_)
{
    other.coords_.clear();
}

Scan& Scan::operator=(const Scan& other)
{
    if (this != &other) {
        MakeCloneOf(other);
    }
    return *this;
}

Scan& Scan::operator=(Scan&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    PointCloud::operator=(std::move(other));
    index_grid_ = std::move(other.index_grid_);
    coords_ = std::move(other.coords_);
    other.coords_.clear();
    camera_position_ = other.camera_position_;
    camera_basis_ = other.camera_basis_;
    camera_basis_definition_ = other.camera_basis_definition_;
    camera_params_ = other.camera_params_;
    timestamp_ = other.timestamp_;
    return *this;
}

Scan::~Scan() = default;

// The base version knows nothing of pixels or camera, so those are copied here one by one. A new
// member of Scan has to be added here and in both move operations, or copies lose it.
void Scan::MakeCloneOf(const Scan& other)
{
    Clear();
    PointCloud::MakeCloneOf(other);
    index_grid_ = other.index_grid_;
    coords_ = other.coords_;
    camera_position_ = other.camera_position_;
    camera_basis_ = other.camera_basis_;
    camera_params_ = other.camera_params_;
    camera_basis_definition_ = other.camera_basis_definition_;
    timestamp_ = other.timestamp_;
}

bool Scan::Resize(std::uint32_t)
{
    // Points made by a plain resize would have no pixel, and coords_ would no longer match the
    // size.
    ulog::Fail("Point cloud of type 'Scan' can not use interface function Resize.", "zolt::Scan::Resize");
    return false;
}

bool Scan::Append(const PointCloud&)
{
    ulog::Fail("Point cloud of type Scan can not use interface method Append.", "zolt::Scan::Append");
    return false;
}

void Scan::Reserve(std::uint32_t n)
{
    PointCloud::Reserve(n);
    coords_.reserve(n);
}

void Scan::ShrinkToFit()
{
    PointCloud::ShrinkToFit();
    coords_.shrink_to_fit();
}

void Scan::Clear()
{
    PointCloud::Clear();
    // The grid becomes 0 x 0, so AddPointAt refuses every pixel until SetResolution is called
    // again.
    index_grid_.Clear();
    coords_.clear();
}

void Scan::ExecuteCopyCommands(const std::vector<CopyCommand>& commands)
{
    PointCloud::ExecuteCopyCommands(commands);
    for (const CopyCommand& command : commands) {
        // Pixels follow their points: a command from 8 to 2 with count 1 puts the pixel of point 8
        // into entry 2. The grid still holds the old indices until TruncateSize refills it.
        std::copy_n(coords_.begin() + command.from, command.count, coords_.begin() + command.to);
    }
}

void Scan::TruncateSize(std::uint64_t n)
{
    PointCloud::TruncateSize(n);
    // The comparison keeps the unsigned subtraction from wrapping: 10 entries less 3 leave 7,
    // while removing 10 or more leaves none.
    coords_.resize(n >= coords_.size() ? 0 : coords_.size() - static_cast<std::size_t>(n));
    // Every cell is freed first, because removed points must give up their pixels and moved points
    // have new indices.
    index_grid_.Fill(INVALID_INDEX);
    // Every point owns its own pixel, so the iterations write distinct cells and need no lock.
    const std::int64_t count = static_cast<std::int64_t>(coords_.size());
    const glm::uvec2* coords = coords_.data();
    Grid<std::uint32_t>& grid = index_grid_;
#pragma omp parallel for schedule(static)
    for (std::int64_t i = 0; i < count; ++i) {
        const glm::uvec2 pixel = coords[i];
        if (grid.IsInBounds(pixel.x, pixel.y)) {
            grid.At(pixel.x, pixel.y) = static_cast<std::uint32_t>(i);
        }
    }
}

void Scan::Transform(const glm::mat4& m, const std::optional<utils::SpaceDefinition>& space)
{
    PointCloud::Transform(m, space);
    for (int c = 0; c < 3; ++c) {
        // With w = 0 the translation does not touch the axes, and normalising removes scale. For a
        // scale of 2 and a shift of (5, 0, 0), the axis (1, 0, 0) stays as it is, while a camera
        // at (1, 0, 0) moves to (7, 0, 0).
        camera_basis_[c] = glm::normalize(glm::vec3(m * glm::vec4(camera_basis_[c], 0.0f)));
    }
    camera_position_ = glm::vec3(m * glm::vec4(camera_position_, 1.0f));
    UpdateCameraViewMatrix();
}

void Scan::ClonePropertiesOf(const Scan& other)
{
    PointCloud::ClonePropertiesOf(other);
    // This can erase points of this scan that lie outside the other scan's resolution.
    SetResolution(other.GetResolution());
    // Basis and definition are taken as a pair, since the columns only have a meaning together
    // with the definition that names them.
    const utils::BasisDefinition definition = other.GetCameraBasisDefinition();
    SetCameraBasis(other.GetCameraBasis(definition), definition);
    SetCameraPosition(other.GetCameraPosition());
    SetCameraParams(other.GetCameraParams());
}

void Scan::SetResolution(const glm::uvec2& resolution)
{
    const std::uint32_t width = resolution.x;
    const std::uint32_t height = resolution.y;
    if (width < GetWidth() || height < GetHeight()) {
        std::vector<std::uint32_t> outside;
        for (std::size_t i = 0; i < coords_.size(); ++i) {
            if (coords_[i].x >= width || coords_[i].y >= height) {
                outside.push_back(static_cast<std::uint32_t>(i));
            }
        }
        // Erasing comes before the grid is resized, so no remaining coordinate lies outside the
        // new grid. Going from width 640 to 320 erases x = 320 and keeps x = 319.
        Erase(std::move(outside), nullptr);
    }
    index_grid_.Resize(width, height, INVALID_INDEX);
}

glm::uvec2 Scan::GetResolution() const
{
    return {GetWidth(), GetHeight()};
}

std::uint32_t Scan::GetWidth() const
{
    return static_cast<std::uint32_t>(index_grid_.GetWidth());
}

std::uint32_t Scan::GetHeight() const
{
    return static_cast<std::uint32_t>(index_grid_.GetHeight());
}

const std::vector<glm::uvec2>& Scan::GetCoords() const
{
    return coords_;
}

bool Scan::IsPointAt(std::uint32_t x, std::uint32_t y) const
{
    return GetPointAt(x, y) != INVALID_INDEX;
}

bool Scan::IsPointAt(const glm::uvec2& pixel) const
{
    return IsPointAt(pixel.x, pixel.y);
}

std::uint32_t Scan::GetPointAt(std::uint32_t x, std::uint32_t y) const
{
    return index_grid_.IsInBounds(x, y) ? index_grid_.At(x, y) : INVALID_INDEX;
}

std::uint32_t Scan::GetPointAt(const glm::uvec2& pixel) const
{
    return GetPointAt(pixel.x, pixel.y);
}

bool Scan::IsNullPointAt(std::uint32_t x, std::uint32_t y) const
{
    // Unlike GetPointAt, which answers INVALID_INDEX in both cases, this tells a free pixel from
    // one outside the grid.
    return index_grid_.IsInBounds(x, y) && index_grid_.At(x, y) == INVALID_INDEX;
}

bool Scan::IsNullPointAt(const glm::uvec2& pixel) const
{
    return IsNullPointAt(pixel.x, pixel.y);
}

std::uint32_t Scan::AddPointAt(std::uint32_t x, std::uint32_t y)
{
    if (!IsNullPointAt(x, y)) {
        return INVALID_INDEX;
    }
    const std::uint32_t s = GetSize();
    if (s == GetCapacity()) {
        // Doubling keeps one-by-one filling amortised constant.
        Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(2ull * s, INVALID_INDEX - 1)));
    }
    // The qualified call is needed because Scan::Resize refuses. The grid cell is written last, so
    // running out of memory before it leaves the pixel free.
    PointCloud::Resize(s + 1);
    coords_.emplace_back(x, y);
    index_grid_.At(x, y) = s;
    return s;
}

std::uint32_t Scan::AddPointAt(const glm::uvec2& pixel)
{
    return AddPointAt(pixel.x, pixel.y);
}

std::uint32_t Scan::AddPointsAt(const std::vector<glm::uvec2>& pixels)
{
    const std::uint32_t s = GetSize();
    // The sum is 64 bits wide, so it cannot wrap, and no new index can equal INVALID_INDEX. An
    // empty list passes all checks and returns the current size, which names no point yet.
    if (std::uint64_t{s} + pixels.size() >= INVALID_INDEX) {
        return INVALID_INDEX;
    }
    // This pass only reads, so a refusal here needs no undo. It also proves each pixel in bounds
    // for the direct cell access below.
    for (const glm::uvec2& pixel : pixels) {
        if (!IsNullPointAt(pixel)) {
            return INVALID_INDEX;
        }
    }
    // Claim the cells in list order; a pixel named twice finds its cell claimed, and the claims are undone
    // so that no two points ever share a pixel.
    std::size_t claimed = 0;
    // The count is captured by reference, so exactly the cells claimed so far are freed. With size
    // 5 and pixels (1,1), (2,1), (1,1), the first two cells get 5 and 6, the third finds 5, and
    // both are reset.
    const auto undo_claims = [this, &pixels, &claimed]() {
        for (std::size_t k = 0; k < claimed; ++k) {
            index_grid_.At(pixels[k].x, pixels[k].y) = INVALID_INDEX;
        }
    };
    for (; claimed < pixels.size(); ++claimed) {
        std::uint32_t& cell = index_grid_.At(pixels[claimed].x, pixels[claimed].y);
        if (cell != INVALID_INDEX) {
            undo_claims();
            return INVALID_INDEX;
        }
        cell = s + static_cast<std::uint32_t>(claimed);
    }
    const std::uint32_t n = static_cast<std::uint32_t>(pixels.size());
    try {
        // Reserving moves the buffers, so pointers fetched earlier must be fetched again. It also
        // makes room in coords_, so the insert after the try block needs no allocation that could
        // fail.
        Reserve(s + n);
        PointCloud::Resize(s + n);
    } catch (...) {
        undo_claims();
        throw;
    }
    coords_.insert(coords_.end(), pixels.begin(), pixels.end());
    return s;
}

void Scan::SetCameraPosition(const glm::vec3& position)
{
    camera_position_ = position;
    UpdateCameraViewMatrix();
}

const glm::vec3& Scan::GetCameraPosition() const
{
    return camera_position_;
}

void Scan::SetCameraBasis(const glm::mat3& basis, const utils::BasisDefinition& definition)
{
    camera_basis_ = basis;
    camera_basis_definition_ = definition;
    UpdateCameraViewMatrix();
}

glm::mat3 Scan::GetCameraBasis(const utils::BasisDefinition& definition) const
{
    // Multiplying on the right recombines the columns, so the result is still in cloud
    // coordinates.
    return camera_basis_ * camera_basis_definition_.GetChangeOfBasisMatrix(definition);
}

void Scan::ChangeCameraBasisDefinition(const utils::BasisDefinition& definition)
{
    // The conversion starts from the stored definition, so it has to run before that definition is
    // replaced.
    camera_basis_ = GetCameraBasis(definition);
    camera_basis_definition_ = definition;
}

utils::BasisDefinition Scan::GetCameraBasisDefinition() const
{
    return camera_basis_definition_;
}

std::string Scan::GetCameraBasisDefinitionId() const
{
    return camera_basis_definition_.id;
}

glm::vec3 Scan::GetCameraForward() const
{
    return SignedBasisColumn(camera_basis_, static_cast<std::uint8_t>(camera_basis_definition_.forward));
}

glm::vec3 Scan::GetCameraUp() const
{
    return SignedBasisColumn(camera_basis_, static_cast<std::uint8_t>(camera_basis_definition_.up));
}

void Scan::SetCameraParams(const ScanCameraParams& params)
{
    camera_params_ = params;
    UpdateCameraViewMatrix();
}

const ScanCameraParams& Scan::GetCameraParams() const
{
    return camera_params_;
}

void Scan::UpdateCameraViewMatrix()
{
    // The second argument is a point to look at, hence position plus forward. Forward and up must
    // be non-zero and not parallel, or the matrix is degenerate.
    camera_params_.view_matrix = glm::lookAtRH(camera_position_, camera_position_ + GetCameraForward(), GetCameraUp());
}

bool Scan::GetCameraUV(const glm::vec3& point, const ScanCameraParams& params, glm::vec2& uv)
{
    const glm::vec4 q = params.view_matrix * glm::vec4(point, 1.0f);
    if (std::abs(q.z) < std::numeric_limits<float>::epsilon()) {
        return false;
    }
    // The view looks along -z, so q.z is negative in front of the camera; the signs make a grow to
    // the right and b grow downwards. Points behind the camera are projected too. With zero
    // distortion, q = (1, 1, -2) gives a = 0.5 and b = -0.5; with fx = fy = 100 and cx = cy = 50,
    // uv is (100.5, 0.5).
    const float a = -q.x / q.z;
    const float b = q.y / q.z;
    const float r2 = a * a + b * b;
    const float r4 = r2 * r2;
    const float r6 = r4 * r2;
    const float radial = 1.0f + params.k1 * r2 + params.k2 * r4 + params.k3 * r6;
    const float dx = 2.0f * params.p1 * a * b + params.p2 * (r2 + 2.0f * a * a);
    const float dy = params.p1 * (r2 + 2.0f * b * b) + 2.0f * params.p2 * a * b;
    uv = glm::vec2((a * radial + dx) * params.fx + params.cx + 0.5f, (b * radial + dy) * params.fy + params.cy + 0.5f);
    return true;
}

std::vector<std::vector<float>> Scan::ComputeDepthMap(const Scan& scan)
{
    return ComputeDepthMap(scan, scan.GetCameraPosition());
}

std::vector<std::vector<float>> Scan::ComputeDepthMap(const Scan& scan, const glm::vec3& position)
{
    std::vector<std::vector<float>> map(scan.GetWidth(), std::vector<float>(scan.GetHeight(), 0.0f));
    const glm::vec3* positions = scan.GetPositions();
    if (!positions) {
        return map;
    }
    const std::vector<glm::uvec2>& coords = scan.GetCoords();
    for (std::size_t i = 0; i < coords.size(); ++i) {
        // There is no bounds check: this relies on every stored pixel lying inside the grid.
        map[coords[i].x][coords[i].y] = glm::distance(position, positions[i]);
    }
    return map;
}

std::vector<std::vector<std::uint32_t>> Scan::ComputeIndexMap(const Scan& scan)
{
    std::vector<std::vector<std::uint32_t>> map(scan.GetWidth(),
                                                std::vector<std::uint32_t>(scan.GetHeight(), INVALID_INDEX));
    const std::vector<glm::uvec2>& coords = scan.GetCoords();
    for (std::size_t i = 0; i < coords.size(); ++i) {
        // Built from coords_ rather than from the grid; as no two points share a pixel, no entry
        // is written twice.
        map[coords[i].x][coords[i].y] = static_cast<std::uint32_t>(i);
    }
    return map;
}

std::optional<double> Scan::GetTimestamp() const
{
    return timestamp_;
}

void Scan::SetTimestamp(std::optional<double> timestamp)
{
    // An empty optional removes the stored time.
    timestamp_ = timestamp;
}

}  // namespace zolt
