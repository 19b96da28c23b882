/*
 * Reads and writes the resource lists stored for each view and merges them with what the look
 * offers. ReadStoredViewRecord loads a view and fills its hidden list only from the earlier record
 * form; for the others ReadMetResources supplies the hidden lists from a second stream, after
 * checking that stream against the layout. AdoptUnmetResources then puts the hidden resources back
 * without a role and adds those the view never met. An empty optional means "not known"
 * throughout, which is not the same as a list with no entries.
 */
#include "NEVO/internal/MetResources.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "NEVO/internal/RecordStream.h"
#include "Utils/Log.h"

namespace nevo::internal {
namespace {

const char* const CALLER = "nevo::ViewControl::LoadViewLayout";

bool ReadComposite(std::istream& stream, CompositeFloat& value)
{
    return ReadField(stream, value.relative) && ReadField(stream, value.pixels);
}

// As the records compare once written and read back.
bool SameRecord(const ResourceLook& a, const ResourceLook& b)
{
    return a.id.ToString() == b.id.ToString() && a.displayMode == b.displayMode && a.guiEnabled == b.guiEnabled &&
           a.selectEnabled == b.selectEnabled;
}

bool SameRecords(const std::vector<ResourceLook>& a, const std::vector<ResourceLook>& b)
{
    // The four-iterator form compares lengths too, so a list that is only the start of the other
    // does not match. Order counts as well: A, B differs from B, A.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameRecord);
}

}  // namespace

// Entries are appended as they are read, so a damaged count never reserves memory the stream does not
// back: it runs out of bytes first.
bool ReadResourceLooks(std::istream& stream, std::vector<ResourceLook>& looks)
{
    std::uint64_t count = 0;
    if (!ReadField(stream, count)) return false;
    // Cleared only once the count is read: a stream that ends before it leaves the old list, one
    // that ends later leaves the entries read so far. Callers must discard the list on false.
    looks.clear();
    for (std::uint64_t i = 0; i < count; ++i) {
        ResourceLook look;
        if (!look.Import(stream)) return false;
        looks.push_back(std::move(look));
    }
    return true;
}

void WriteResourceLooks(std::ostream& stream, std::vector<ResourceLook>& looks)
{
    // Widened to 64 bits whatever the size of size_t, as ReadResourceLooks reads exactly eight
    // bytes here.
    WriteField(stream, static_cast<std::uint64_t>(looks.size()));
    for (ResourceLook& look : looks) look.Export(stream);
}

bool ReadViewRecordFields(std::istream& stream, ViewareaLook& look)
{
    // The order of the operands is the byte layout of the record: && reads them left to right and
    // stops at the first failure, so swapping two would shift the meaning of the bytes. On failure
    // the look is left partly filled.
    const bool fixed = ReadComposite(stream, look.position.x) && ReadComposite(stream, look.position.y) &&
                       ReadComposite(stream, look.size.width) && ReadComposite(stream, look.size.height) &&
                       ReadFlag(stream, look.axesVisible) && ReadField(stream, look.gridMode) &&
                       ReadField(stream, look.gridUnits) && ReadFlag(stream, look.sidebarEnabled) &&
                       ReadFlag(stream, look.sidebarVisible) && ReadField(stream, look.nearDistance) &&
                       ReadField(stream, look.farDistance);
    return fixed && ReadResourceLooks(stream, look.resourceLooks) && look.camera.Import(stream);
}

StoredRecord ReadStoredViewRecord(std::istream& stream, ViewareaLook& look, HiddenResources& hidden, bool& earlierForm,
                                  std::int32_t& version)
{
    // Import reads the record from its version on, so the stream goes back to this position after
    // the version has been looked at. The stream must therefore be seekable.
    const std::istream::pos_type start = stream.tellg();
    version = -1;
    if (!ReadField(stream, version)) return StoredRecord::Damaged;
    if (version == ViewareaLook::VERSION) {
        stream.seekg(start);
        // This form does not say what the view hid, so the list becomes unknown rather than empty.
        hidden.reset();
        return look.Import(stream) ? StoredRecord::Read : StoredRecord::Damaged;
    }
    if (version != EARLIER_VIEW_RECORD_VERSION) return StoredRecord::OtherVersion;
    if (!ReadViewRecordFields(stream, look)) return StoredRecord::Damaged;
    // Set here but never cleared, so one flag passed along for several records tells whether at
    // least one had the earlier form. The caller must start it at false.
    earlierForm = true;
    std::vector<ResourceLook> shown;
    // Creates an empty list, so that a record without role-less entries counts as "nothing hidden"
    // and not as "not known". With A shown, B without a role and C shown, the look keeps A, C and
    // hidden gets B, each list in stored order.
    hidden.emplace();
    for (ResourceLook& resource : look.resourceLooks) {
        (resource.displayMode == ResourceLook::NO_ROLE ? *hidden : shown).push_back(std::move(resource));
    }
    look.resourceLooks = std::move(shown);
    return StoredRecord::Read;
}

void WriteMetResources(std::ostream& stream, std::vector<ViewareaLook>& layout,
                       std::vector<std::vector<ResourceLook>>& hidden)
{
    WriteField(stream, MET_RESOURCES_VERSION);
    WriteField(stream, static_cast<std::uint64_t>(layout.size()));
    for (std::size_t i = 0; i < layout.size(); ++i) {
        WriteResourceLooks(stream, layout[i].resourceLooks);
        std::vector<ResourceLook> none;
        // The reader expects two lists for every view, so a view beyond the end of hidden still
        // gets one, with count 0: with three views and two hidden lists, the third view writes an
        // empty list.
        WriteResourceLooks(stream, i < hidden.size() ? hidden[i] : none);
    }
}

std::optional<std::vector<std::vector<ResourceLook>>> ReadMetResources(std::istream& stream,
                                                                       const std::vector<ViewareaLook>& layout,
                                                                       const std::string& path, bool& otherVersion)
{
    const auto damaged = [&path]() -> std::optional<std::vector<std::vector<ResourceLook>>> {
        ulog::Warn("\"" + path + "\" is damaged; the stored views keep the resources they name.", CALLER);
        return std::nullopt;
    };
    std::int32_t version = -1;
    std::uint64_t count = 0;
    otherVersion = false;
    if (!ReadField(stream, version)) return damaged();
    // Another build's file, not damage: theirs to read again, so it stays until the layout changes.
    if (version != MET_RESOURCES_VERSION) {
        otherVersion = true;
        ulog::Warn("\"" + path + "\" is of version " + std::to_string(version) + ", not " +
                       std::to_string(MET_RESOURCES_VERSION) +
                       "; the stored views keep the resources they name, and the file is left as it is until the "
                       "view layout changes.",
                   CALLER);
        return std::nullopt;
    }
    if (!ReadField(stream, count)) return damaged();
    // Another number of views means another layout, not damage, so nothing is logged. The check
    // also comes before the allocation, which is sized by the layout and not by a count from the
    // stream.
    if (count != layout.size()) return std::nullopt;
    std::vector<std::vector<ResourceLook>> hidden(layout.size());
    // A mismatch is only noted here and the reading goes on, so that damage further along is still
    // reported as damage instead of passing for another layout.
    bool matches = true;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        std::vector<ResourceLook> shown;
        if (!ReadResourceLooks(stream, shown) || !ReadResourceLooks(stream, hidden[i])) return damaged();
        matches = matches && SameRecords(shown, layout[i].resourceLooks);
    }
    // Bytes after the last view mean that the counts do not describe this stream, so it is treated
    // as damaged even if the lists matched.
    if (stream.peek() != std::istream::traits_type::eof()) return damaged();
    if (!matches) return std::nullopt;
    return hidden;
}

void AdoptUnmetResources(ViewareaLook& stored, const HiddenResources& hidden, const ViewareaLook* look)
{
    std::unordered_set<ResourceId> met;
    bool picks = false;
    for (const ResourceLook& known : stored.resourceLooks) {
        met.insert(known.id);
        picks = picks || known.displayMode == ResourceLook::AUTO_SELECT;
    }
    // Hidden resources count as met, which keeps the loop over the look's resources from giving
    // them a role again. This step also runs when there is no look to compare with.
    if (hidden) {
        for (const ResourceLook& unshown : *hidden) {
            met.insert(unshown.id);
            ResourceLook entry = unshown;
            entry.displayMode = ResourceLook::NO_ROLE;
            stored.resourceLooks.push_back(std::move(entry));
        }
    }
    if (!look) return;
    const auto namedByRecord = [&met](const ResourceLook& offered) { return met.count(offered.id) != 0; };
    // Without a hidden list, a resource missing from the record may have been hidden by the user.
    // If the record names A and the look offers A and B, B stays out; had hidden been a known but
    // empty list, B would be added.
    if (!hidden && std::any_of(look->resourceLooks.begin(), look->resourceLooks.end(), namedByRecord)) {
        return;
    }
    for (const ResourceLook& offered : look->resourceLooks) {
        if (met.count(offered.id) != 0) continue;
        // If the stored view picks A and the look would pick a new C, C is added without a role,
        // so the look does not bring a second pick.
        if (offered.displayMode == ResourceLook::AUTO_SELECT && picks) {
            // The stored pick stays; the entry still brings the resource's panel and selection switches.
            ResourceLook unpicked = offered;
            unpicked.displayMode = ResourceLook::NO_ROLE;
            stored.resourceLooks.push_back(std::move(unpicked));
            continue;
        }
        stored.resourceLooks.push_back(offered);
    }
}

}  // namespace nevo::internal
