/*
 * Reads and writes one look as a version, the id as "type:name" text, the display mode and two
 * flags; Import must take the fields in Export's order.
 */
#include "NEVO/ResourceLook.h"

#include "NEVO/internal/RecordStream.h"

namespace nevo {

bool ResourceLook::Import(std::istream& stream)
{
    std::int32_t version = -1;
    if (!internal::ReadField(stream, version) || version != VERSION) return false;
    std::string text;
    if (!internal::ReadLengthString(stream, text)) return false;
    id = ResourceId(text);
    // The fields are filled as they are read, so a false result can leave this look partly
    // changed.
    return internal::ReadField(stream, displayMode) && internal::ReadFlag(stream, guiEnabled) &&
           internal::ReadFlag(stream, selectEnabled);
}

void ResourceLook::Export(std::ostream& stream)
{
    internal::WriteField(stream, static_cast<std::int32_t>(VERSION));
    internal::WriteLengthString(stream, id.ToString());
    internal::WriteField(stream, displayMode);
    internal::WriteFlag(stream, guiEnabled);
    internal::WriteFlag(stream, selectEnabled);
}

}  // namespace nevo
