#pragma once
// Reading and writing the viewer's own settings and state files. A reader opens only a regular file (a
// FIFO in a file's place would block start-up); a writer replaces the file only once the new one is
// complete and synced, so a full disk keeps the former settings, and a failure is logged once.

#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "nevo_export.h"

namespace nevo::internal {

// Opens path for binary reading. False, with nothing opened, when the file is missing, is not a regular
// file or cannot be read (its permissions); the latter two are logged with the caller. Something other
// than a regular file in a path's place is said once, for reading and saving together, until the path
// is missing or a file again.
NEVO_EXPORT bool OpenSettingsFile(const std::string& path, std::ifstream& file, const std::string& caller);

// OpenSettingsFile for the many state files of a folder, null where it gives false: a name missing from
// the folder's listing is known missing without a look at the disk (or a stream to construct). The
// listing is read once per disk tick and again after every SaveSettingsFile, so what this process wrote
// is found at once and what others wrote from the next tick. A file kept in memory is read from there.
NEVO_EXPORT std::unique_ptr<std::istream> OpenListedSettingsFile(const std::string& path, const std::string& caller);

// Whether something (of any kind) is at path, asking the disk only when the folder's listing names it.
NEVO_EXPORT bool ListedSettingsFileExists(const std::string& path);

// Engine::Update starts a new disk tick each time. Within one, what other programs change on disk may go
// unseen: folder listings and modification times are read at most once per tick.
NEVO_EXPORT void StartDiskTick();
NEVO_EXPORT std::uint64_t CurrentDiskTick();

// Writes path through a temporary file beside it; write fills the stream. A symbolic link at path is
// replaced by the new file and what it names is left as it was, so that whoever can write in the folder
// cannot steer the write elsewhere. A path taken by something else that is not a regular file is left
// alone (said once, as when read), and so is a read-only file (reported at its first refused save only).
// Every other failure gives false and is logged with the caller once per reason: a full disk fails every
// save alike, and is said again only after a file that failed for it was saved.
NEVO_EXPORT bool SaveSettingsFile(const std::string& path, const std::string& caller,
                                  const std::function<void(std::ostream&)>& write);

// A file of another version is left as it is until a save would write something else than the body that
// leaves it alone (what this build would write after start-up); leavingBody holds that body while such a
// file is kept and is none otherwise. Whether the save of body is to write nothing: a body that differs
// ends the keeping, and that save and every later one write as this build writes.
NEVO_EXPORT bool LeavesKeptFileAlone(std::optional<std::string>& leavingBody, const std::string& body);

// For a host with no folder to keep its settings in: from now on the files of the intermediate directory
// are kept in this process's memory for the run, never on disk. The directory is not made; a save keeps
// the file's bytes, and the state files read them back (a view opened later starts from them); the
// start-up reads find no file and start from the defaults. False goes back to the disk and forgets them.
NEVO_EXPORT void KeepSettingsInMemory(bool keep);
// Whether path lies in the intermediate directory while its files are kept in memory.
NEVO_EXPORT bool IsKeptInMemory(const std::string& path);

// Called with the path after every file that SaveSettingsFile replaced, on the calling thread; an empty
// function removes it. Lets tests see how often settings reach the disk.
NEVO_EXPORT void SetSettingsSaveObserver(std::function<void(const std::string& path)> observer);

}  // namespace nevo::internal
