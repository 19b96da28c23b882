/*
 * Saves and restores the point cloud's appearance as a flat binary record behind the Style level's
 * own data. The record has no field tags, so both methods must handle the same fields in the same
 * order, and a changed layout needs a new version number.
 */
#include "NEVO_DRAW/src/PointCloudStyle.h"

#include "NEVO_DRAW/src/RawStream.h"
#include "NEVO_DRAW/src/internal/MaterialStream.h"

namespace nevo::draw {

namespace {

constexpr std::uint32_t POINT_CLOUD_STYLE_VERSION = 2;

}  // namespace

bool PointCloudStyle::ReadFromStream(std::istream& stream)
{
    // The base level comes first in the stream. If it or the version check fails, the points and
    // normals settings keep their previous values.
    if (!Style::ReadFromStream(stream) || !ReadVersion(stream, POINT_CLOUD_STYLE_VERSION)) {
        return false;
    }
    internal::ReadMaterial(stream, points.material);
    std_ext::Read(stream, points.cullBackFacing);
    const char* caller = "nevo::draw::PointCloudStyle::ReadFromStream";
    std_ext::ReadChecked(stream, points.pointSize, std_ext::IsPositiveSize, "point size", caller);
    std_ext::Read(stream, points.colorSource);
    std_ext::Read(stream, showNormals);
    std_ext::ReadChecked(stream, normals.length, std_ext::IsFiniteLength, "normals length", caller);
    std_ext::ReadChecked(stream, normals.color, std_ext::IsFiniteColor, "normals colour", caller);
    return true;
}

void PointCloudStyle::WriteToStream(std::ostream& stream)
{
    Style::WriteToStream(stream);
    std_ext::Write(stream, POINT_CLOUD_STYLE_VERSION);
    std_ext::Write(stream, points.material);
    std_ext::Write(stream, points.cullBackFacing);
    std_ext::Write(stream, points.pointSize);
    std_ext::Write(stream, points.colorSource);
    std_ext::Write(stream, showNormals);
    std_ext::Write(stream, normals.length);
    std_ext::Write(stream, normals.color);
}

}  // namespace nevo::draw
