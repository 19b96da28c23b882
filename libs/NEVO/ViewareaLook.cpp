#include "NEVO/ViewareaLook.h"

#include <algorithm>
#include <unordered_set>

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
    if (!ReadField(stream, version) || (version != VERSION && version != NAMES_SHOWN_ONLY_VERSION)) return false;
    namesHiddenResources = version == VERSION;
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

void ViewareaLook::AdoptUnmetResources(const ViewareaLook& look)
{
    std::unordered_set<ResourceId> met;
    bool picks = false;
    for (const ResourceLook& known : resourceLooks) {
        met.insert(known.id);
        picks = picks || known.displayMode == ResourceLook::AUTO_SELECT;
    }
    // A record that does not name its hidden resources may have hidden any resource it leaves out, unless
    // it names none of the look's: then they were named otherwise when it was written (a file opened
    // through a link once named its parts after the link), and a view that keeps such a record shows
    // none of them, on every start.
    const auto namedByRecord = [&met](const ResourceLook& offered) { return met.count(offered.id) != 0; };
    if (!namesHiddenResources && std::any_of(look.resourceLooks.begin(), look.resourceLooks.end(), namedByRecord)) {
        return;
    }
    for (const ResourceLook& offered : look.resourceLooks) {
        if (met.count(offered.id) != 0) continue;
        if (offered.displayMode == ResourceLook::AUTO_SELECT && picks) {
            // The record's pick stays; the entry still brings the resource's panel and selection switches.
            ResourceLook unpicked = offered;
            unpicked.displayMode = ResourceLook::NO_ROLE;
            resourceLooks.push_back(unpicked);
            continue;
        }
        resourceLooks.push_back(offered);
    }
}

void ViewareaLook::Export(std::ostream& stream)
{
    // A record read as version 2 is written as one: it still does not tell a hidden resource from an unmet one.
    WriteField(stream, static_cast<std::int32_t>(namesHiddenResources ? VERSION : NAMES_SHOWN_ONLY_VERSION));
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
