/*
 * Stores the look as a version number followed by its fields, in an order Import and Export must
 * share.
 */
#include "NEVO/CameraLook.h"

#include <cstdint>

#include "NEVO/internal/RecordStream.h"

namespace nevo {

using internal::ReadField;
using internal::WriteField;

bool CameraLook::Import(std::istream& stream)
{
    std::int32_t version = -1;
    if (!ReadField(stream, version) || version != VERSION) return false;
    // Reading stops at the first field that fails; the fields before it already hold their new
    // values.
    return ReadField(stream, pose.target) && ReadField(stream, pose.position) && ReadField(stream, pose.up) &&
           internal::ReadFlag(stream, fixedRotationEnabled) && ReadField(stream, fixedRotationAxis);
}

void CameraLook::Export(std::ostream& stream)
{
    // 4 bytes of version, 36 of pose, 1 of flag and 12 of axis make the 53.
    WriteField(stream, static_cast<std::int32_t>(VERSION));
    WriteField(stream, pose.target);
    WriteField(stream, pose.position);
    WriteField(stream, pose.up);
    internal::WriteFlag(stream, fixedRotationEnabled);
    WriteField(stream, fixedRotationAxis);
}

}  // namespace nevo
