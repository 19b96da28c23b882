#include "NEVO/ViewareaLook.h"

#include "NEVO/internal/RecordStream.h"

namespace nevo {

using internal::ReadField;
using internal::ReadFlag;
using internal::WriteField;
using internal::WriteFlag;

namespace {

bool ReadComposite(std::istream& stream, CompositeFloat& value)
{
    return ReadField(stream, value.relative) && ReadField(stream, value.pixels);
}

void WriteComposite(std::ostream& stream, const CompositeFloat& value)
{
    WriteField(stream, value.relative);
    WriteField(stream, value.pixels);
}

}  // namespace

bool ViewareaLook::Import(std::istream& stream)
{
    std::int32_t version = -1;
    if (!ReadField(stream, version) || version != VERSION) return false;
    const bool fixed = ReadComposite(stream, position.x) && ReadComposite(stream, position.y) &&
                       ReadComposite(stream, size.width) && ReadComposite(stream, size.height) &&
                       ReadFlag(stream, axesVisible) && ReadField(stream, gridMode) && ReadField(stream, gridUnits) &&
                       ReadFlag(stream, sidebarEnabled) && ReadFlag(stream, sidebarVisible) &&
                       ReadField(stream, nearDistance) && ReadField(stream, farDistance);
    std::uint64_t count = 0;
    if (!fixed || !ReadField(stream, count)) return false;
    // Entries are appended as they are read, so a damaged count never reserves memory the stream does
    // not back: it runs out of bytes first.
    resourceLooks.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        ResourceLook look;
        if (!look.Import(stream)) return false;
        resourceLooks.push_back(std::move(look));
    }
    return camera.Import(stream);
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
    WriteField(stream, static_cast<std::uint64_t>(resourceLooks.size()));
    for (ResourceLook& look : resourceLooks) look.Export(stream);
    camera.Export(stream);
}

}  // namespace nevo
