#include "NEVO_DRAW/src/PointCloudStyle.h"

#include "NEVO_DRAW/src/RawStream.h"
#include "NEVO_DRAW/src/internal/MaterialStream.h"

namespace nevo::draw {

namespace {

constexpr std::uint32_t POINT_CLOUD_STYLE_VERSION = 2;

}  // namespace

bool PointCloudStyle::ReadFromStream(std::istream& stream)
{
    if (!Style::ReadFromStream(stream) || !ReadVersion(stream, POINT_CLOUD_STYLE_VERSION)) {
        return false;
    }
    internal::ReadMaterial(stream, points.material);
    std_ext::Read(stream, points.cullBackFacing);
    std_ext::Read(stream, points.pointSize);
    std_ext::Read(stream, points.colorSource);
    std_ext::Read(stream, showNormals);
    std_ext::Read(stream, normals.length);
    std_ext::Read(stream, normals.color);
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
