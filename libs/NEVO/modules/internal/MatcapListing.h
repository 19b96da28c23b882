#pragma once
// The material-capture textures a geometry gadget offers: the PNG files of one directory in byte order,
// and the text each file shows in the selector. Used by GeometryGadget's matcap selector.

#include <memory>
#include <string>
#include <vector>

#include "nevo_export.h"

namespace nevo::modules::internal {

// File names (with extension) of the entries directly in the directory that are not directories and end
// in ".png" (case-sensitive), sorted in ascending byte order without duplicates. A missing or unreadable
// directory gives an empty list.
NEVO_EXPORT std::vector<std::string> ListMatcapFiles(const std::string& directory);

// ListMatcapFiles of the directory, shared: listed again only when the directory's modification time
// changed since the last listing (a file added, removed or renamed in it). The time is read at most once
// per disk tick (nevo::internal::CurrentDiskTick), so that the thousands of gadgets of a many-part file
// do not each look at the directory.
NEVO_EXPORT std::shared_ptr<const std::vector<std::string>> SharedMatcapFiles(const std::string& directory);

// The part after the last "/" or "\", cut before its first "." ("a.b.png" shows as "a").
NEVO_EXPORT std::string MatcapItemText(const std::string& fileName);

// The item texts of a listing of ListMatcapFiles, in the same order; item i has the value i.
NEVO_EXPORT std::vector<std::string> MatcapItems(const std::vector<std::string>& files);

}  // namespace nevo::modules::internal
