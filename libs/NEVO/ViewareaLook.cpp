/*
 * Writes and reads the stored form of one view record. Export puts the version first and then the
 * fields, without names, in a fixed order; Import checks that version and leaves the rest to
 * ReadViewRecordFields, which must expect the same order.
 */
#include "NEVO/ViewareaLook.h"

#include "NEVO/internal/MetResources.h"
#include "NEVO/internal/RecordStream.h"

namespace nevo {

using internal::ReadField;
using internal::WriteField;
using internal::WriteFlag;

namespace {

void WriteComposite(std::ostream& stream, const CompositeFloat& value)
{
    WriteField(stream, value.relative);
    WriteField(stream, value.pixels);
}

}  // namespace

bool ViewareaLook::Import(std::istream& stream)
{
    std::int32_t version = -1;
    // A short stream or another version returns here before any member is touched, so the record
    // still holds its previous values.
    if (!ReadField(stream, version) || version != VERSION) return false;
    return internal::ReadViewRecordFields(stream, *this);
}

void ViewareaLook::Export(std::ostream& stream)
{
    WriteField(stream, static_cast<std::int32_t>(VERSION));
    WriteComposite(stream, position.x);
    WriteComposite(stream, position.y);
    WriteComposite(stream, size.width);
    WriteComposite(stream, size.height);
    WriteFlag(stream, axesVisible);
    WriteField(stream, gridMode);
    WriteField(stream, gridUnits);
    WriteFlag(stream, sidebarEnabled);
    WriteFlag(stream, sidebarVisible);
    WriteField(stream, nearDistance);
    WriteField(stream, farDistance);
    internal::WriteResourceLooks(stream, resourceLooks);
    camera.Export(stream);
}

}  // namespace nevo
