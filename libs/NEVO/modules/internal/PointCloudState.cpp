/*
 * Stores a gadget's style and colouring as one state level, reads it back and fits the stored
 * choice to the resource at hand. The write and read functions must handle the fields in the same
 * order, as the stream carries no field names. ReadPointCloudLevel checks no index; that is left
 * to RepairColoring, which takes the resource's channel counts and so can only run once they are
 * known.
 */
#include "NEVO/modules/internal/PointCloudState.h"

#include "NEVO_DRAW/src/RawStream.h"

namespace nevo::modules::internal {

namespace {

// RepairColoring passes values other than 2 and 3 through unchanged, among them 1 for normals.
enum ColorSource : std::int32_t { MATERIAL = 0, COLORS = 2, DATA_MAPPING = 3 };

bool IsIndexIn(std::int32_t index, std::size_t count)
{
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

}  // namespace

void WritePointCloudLevel(std::ostream& stream, nevo::draw::PointCloudStyle& style,
                          const PointCloudColoring& coloring)
{
    style.WriteToStream(stream);
    std_ext::Write(stream, POINT_CLOUD_STATE_VERSION);
    std_ext::Write(stream, coloring.colorSource);
    std_ext::Write(stream, coloring.coloringOption);
    std_ext::Write(stream, coloring.dataOption);
    std_ext::Write(stream, coloring.correction);
    std_ext::Write(stream, coloring.colorMap);
}

bool ReadPointCloudLevel(std::istream& stream, nevo::draw::PointCloudStyle& style, PointCloudColoring& coloring)
{
    if (!style.ReadFromStream(stream)) return false;
    // What an unreadable version compares as: no level uses it.
    std::uint32_t version = 0xFFFFFFFFu;
    std_ext::Read(stream, version);
    // The style has been read by now, so it stays changed even when the version is refused.
    if (version != POINT_CLOUD_STATE_VERSION) return false;
    std_ext::Read(stream, coloring.colorSource);
    std_ext::Read(stream, coloring.coloringOption);
    std_ext::Read(stream, coloring.dataOption);
    std_ext::Read(stream, coloring.correction);
    std_ext::Read(stream, coloring.colorMap);
    return true;
}

void RepairColoring(PointCloudColoring& coloring, std::size_t coloringCount, std::size_t dataCount)
{
    if (coloring.colorSource == COLORS) {
        if (coloringCount == 0) {
            coloring.colorSource = MATERIAL;
            coloring.coloringOption = 0;
        } else if (!IsIndexIn(coloring.coloringOption, coloringCount)) {
            // With 3 channels a stored index of 3 or -1 becomes 0, while 2 stays.
            coloring.coloringOption = 0;
        }
    } else if (coloring.colorSource == DATA_MAPPING) {
        if (dataCount == 0) {
            coloring.colorSource = MATERIAL;
            coloring.dataOption = 0;
        } else if (!IsIndexIn(coloring.dataOption, dataCount)) {
            coloring.dataOption = 0;
        }
    }
}

}  // namespace nevo::modules::internal
