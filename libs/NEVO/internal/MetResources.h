#pragma once
// What each stored view has met: the resources it does not show beside those "viewareas.bin" lists, kept
// in "viewareas.met.bin" beside it. With it a start tells a part the user hid (met, not shown: it stays
// hidden, with its panel and selection switches) from a part the view never met (a part the file
// gained since: it takes the look's role). "viewareas.bin" itself keeps its version 2 form.
//
// "viewareas.met.bin", little-endian, written whole with the layout:
//   int32  version (1)
//   uint64 number of views, as in "viewareas.bin"
//   per view, in view order:
//     uint64 count, then that many resource look records (version 0 form): the view's resource looks as
//            its record in "viewareas.bin" holds them, which tie the file to that layout
//     uint64 count, then that many resource look records: the resources the view met and does not show,
//            display mode 0, with their panel and selection switches
// It is read only when it matches the layout (view count and every view's resource looks); otherwise a
// view that names none of the look's resources takes the look's, and one that names any keeps its own.

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "NEVO/ResourceLook.h"
#include "NEVO/ViewareaLook.h"
#include "nevo_export.h"

namespace nevo::internal {

constexpr const char* MET_RESOURCES_FILE = "viewareas.met.bin";
constexpr std::int32_t MET_RESOURCES_VERSION = 1;
// The view record version that an earlier build wrote into "viewareas.bin": version 2's bytes, with every
// resource the view met and does not show listed without a role. It is read once and written back as
// version 2 with the met file.
constexpr std::int32_t EARLIER_VIEW_RECORD_VERSION = 3;

// Per view, the resources it met and does not show; empty when not known for that view.
using HiddenResources = std::optional<std::vector<ResourceLook>>;

// A count (uint64) and that many resource look records, as view records and the met file hold them.
bool ReadResourceLooks(std::istream& stream, std::vector<ResourceLook>& looks);
void WriteResourceLooks(std::ostream& stream, std::vector<ResourceLook>& looks);

// The fields of a view record after its version, as version 2 lays them out.
bool ReadViewRecordFields(std::istream& stream, ViewareaLook& look);

// What reading a record of "viewareas.bin" gave.
enum class StoredRecord { Read, OtherVersion, Damaged };

// Reads one record of "viewareas.bin" in either form: version 2, or the earlier build's version 3, whose
// resource looks without a role are moved to hidden. A record of any other version is not read further:
// version then holds the version it names. A record that is damaged or cut short: Damaged.
NEVO_EXPORT StoredRecord ReadStoredViewRecord(std::istream& stream, ViewareaLook& look, HiddenResources& hidden,
                                              bool& earlierForm, std::int32_t& version);

NEVO_EXPORT void WriteMetResources(std::ostream& stream, std::vector<ViewareaLook>& layout,
                                   std::vector<std::vector<ResourceLook>>& hidden);
// The hidden resources of every view of layout (as read, before any capping), or nothing when the stream
// is damaged or of another version (either logged once with its path; otherVersion tells the latter) or
// belongs to another layout.
NEVO_EXPORT std::optional<std::vector<std::vector<ResourceLook>>> ReadMetResources(
    std::istream& stream, const std::vector<ViewareaLook>& layout, const std::string& path, bool& otherVersion);

// A stored view against the look's view of this start: the resources it met and does not show come back
// without a role (their switches kept), and the look's resources it never met take the look's role; its
// own pick stays, the look's pick applies only when it picks nothing. Without its hidden resources a
// view may have hidden any resource it does not name: it keeps its own list, unless it names none of the
// look's resources at all (they were named otherwise then), when it takes the look's.
NEVO_EXPORT void AdoptUnmetResources(ViewareaLook& stored, const HiddenResources& hidden, const ViewareaLook* look);

}  // namespace nevo::internal
