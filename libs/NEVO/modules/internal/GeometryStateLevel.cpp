/*
 * Writes and reads one level of a gadget's state as a fixed sequence of style, version and index,
 * so both functions must keep the same order.
 */
#include "NEVO/modules/internal/GeometryStateLevel.h"

#include "NEVO/internal/RecordStream.h"

namespace nevo::modules::internal {

void WriteGeometryStateLevel(std::ostream& stream, draw::GeometryStyle& style, std::int32_t matcapIndex)
{
    style.WriteToStream(stream);
    nevo::internal::WriteField(stream, GEOMETRY_GADGET_STATE_VERSION);
    nevo::internal::WriteField(stream, matcapIndex);
}

bool ReadGeometryStateLevel(std::istream& stream, draw::GeometryStyle& style, std::int32_t& matcapIndex)
{
    if (!style.ReadFromStream(stream)) return false;
    std::uint32_t version = 0;
    // Tested before the index is read, since another version says nothing about the bytes that
    // follow.
    if (!nevo::internal::ReadField(stream, version) || version != GEOMETRY_GADGET_STATE_VERSION) return false;
    return nevo::internal::ReadField(stream, matcapIndex);
}

}  // namespace nevo::modules::internal
