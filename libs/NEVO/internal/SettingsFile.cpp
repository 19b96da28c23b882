#include "NEVO/internal/SettingsFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NEVO/internal/EngineLink.h"
#include "Utils/Log.h"
#include "Utils/PathNames.h"
#include "Utils/ReplacingFile.h"

namespace nevo::internal {

namespace {

// Each cause of a refused read or save is said once: a run would otherwise repeat it at every start of a
// view and every save. Said again only once it ended and came back.
class OnceReports {
public:
    // Something other than a regular file in path's place, until the path is missing or a file again.
    bool FirstOfOtherKind(const std::string& path) { return Insert(otherKinds_, path); }
    void PathIsFine(const std::string& path)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!otherKinds_.empty()) otherKinds_.erase(path);
    }
    // A read-only file, for the run: the user chose to keep it.
    bool FirstReadOnly(const std::string& path) { return Insert(readOnly_, path); }
    // Saves failing for one reason (a full disk fails them all alike), until one of the files that failed
    // for it is saved: a disk with room for the small files only would otherwise be said at every save.
    bool FirstSaveFailure(const std::string& reason, const std::string& path)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto [failed, first] = saveFailures_.try_emplace(reason);
        failed->second.insert(path);
        return first;
    }
    void Saved(const std::string& path)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto failed = saveFailures_.begin(); failed != saveFailures_.end();) {
            failed = failed->second.count(path) != 0 ? saveFailures_.erase(failed) : std::next(failed);
        }
        otherKinds_.erase(path);
    }

private:
    bool Insert(std::set<std::string>& reported, const std::string& key)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return reported.insert(key).second;
    }

    std::mutex mutex_;
    std::set<std::string> otherKinds_;
    std::set<std::string> readOnly_;
    // The paths whose saves failed for each reason said.
    std::map<std::string, std::set<std::string>> saveFailures_;
};

OnceReports& Reports()
{
    static OnceReports reports;
    return reports;
}

void ReportOtherKind(const std::string& path, const std::string& caller)
{
    if (Reports().FirstOfOtherKind(path)) {
        ulog::Fail("\"" + path + "\" is not a regular file; it is neither read nor written.", caller);
    }
}

// The intermediate directory's files while they are kept in memory, by path.
struct MemoryFiles {
    std::mutex mutex;
    bool kept = false;
    std::map<std::string, std::string> bytes;
};

MemoryFiles& Memory()
{
    static MemoryFiles memory;
    return memory;
}

std::optional<std::string> BytesInMemory(const std::string& path)
{
    MemoryFiles& memory = Memory();
    const std::lock_guard<std::mutex> lock(memory.mutex);
    const auto found = memory.bytes.find(path);
    if (found == memory.bytes.end()) return std::nullopt;
    return found->second;
}

}  // namespace

void KeepSettingsInMemory(bool keep)
{
    MemoryFiles& memory = Memory();
    const std::lock_guard<std::mutex> lock(memory.mutex);
    memory.kept = keep;
    if (!keep) memory.bytes.clear();
}

bool IsKeptInMemory(const std::string& path)
{
    {
        MemoryFiles& memory = Memory();
        const std::lock_guard<std::mutex> lock(memory.mutex);
        if (!memory.kept) return false;
    }
    const std::string folder = IntermediateDirectory();
    return path.compare(0, folder.size(), folder) == 0;
}

bool OpenSettingsFile(const std::string& path, std::ifstream& file, const std::string& caller)
{
    if (IsKeptInMemory(path)) {
        return false;
    }
    // One look at the path tells a missing file from one of another kind.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        Reports().PathIsFine(path);
        return false;
    }
    if (error) {
        return false;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        ReportOtherKind(path, caller);
        return false;
    }
    Reports().PathIsFine(path);
    file.open(path, std::ios::binary);
    if (!file.is_open()) {
        // A file the user may not read (its mode, its owner) is theirs to keep: said at once, left alone.
        const int reason = errno;
        ulog::Warn("\"" + path + "\" cannot be read (" + std::strerror(reason) +
                       "); it is left as it is and its settings are not used.",
                   caller);
    }
    return file.is_open();
}

namespace {

std::atomic<std::uint64_t> diskTick{1};

// The names in one folder as the first look of a tick found them, asked for by a part of a path without
// a copy of it.
struct FolderListing {
    std::uint64_t tick = 0;
    // False when the folder could not be read in full: every name is then asked of the disk.
    bool complete = false;
    std::set<std::string, std::less<>> names;
};

struct FolderListings {
    std::mutex mutex;
    // By the folder as the callers spell it, with its trailing "/"; a program has a few. A deque, as
    // adding one must leave the others where they are.
    std::deque<std::pair<std::string, FolderListing>> folders;
};

FolderListings& Listings()
{
    static FolderListings listings;
    return listings;
}

FolderListing ListFolder(const std::string& folder)
{
    FolderListing listing;
    listing.tick = CurrentDiskTick();
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) {
        // A folder not made yet holds no files; other failures leave every answer to the disk.
        listing.complete = errno == ENOENT;
        return listing;
    }
    for (;;) {
        // readdir tells its end from a failure only by errno.
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) break;
        listing.names.emplace(entry->d_name);
    }
    listing.complete = errno == 0;
    ::closedir(directory);
    return listing;
}

// False only when this tick's listing of the path's folder lacks its name.
bool MayExist(const std::string& path)
{
    const std::string_view name = utils::FileNameOf(path, utils::PathSeparators::Slash);
    if (name.empty()) {
        return true;
    }
    const std::string_view folder = std::string_view(path).substr(0, path.size() - name.size());
    FolderListings& listings = Listings();
    const std::lock_guard<std::mutex> lock(listings.mutex);
    auto listed = std::find_if(listings.folders.begin(), listings.folders.end(),
                               [folder](const auto& entry) { return entry.first == folder; });
    if (listed == listings.folders.end()) {
        listings.folders.emplace_back(std::string(folder), FolderListing());
        listed = std::prev(listings.folders.end());
    }
    FolderListing& listing = listed->second;
    if (listing.tick != CurrentDiskTick()) {
        listing = ListFolder(listed->first);
    }
    return !listing.complete || listing.names.find(name) != listing.names.end();
}

// After a write of ours every folder is listed again: the written path may name a listed folder in
// another spelling.
void ForgetListings()
{
    FolderListings& listings = Listings();
    const std::lock_guard<std::mutex> lock(listings.mutex);
    listings.folders.clear();
}

}  // namespace

std::unique_ptr<std::istream> OpenListedSettingsFile(const std::string& path, const std::string& caller)
{
    if (IsKeptInMemory(path)) {
        std::optional<std::string> bytes = BytesInMemory(path);
        return bytes ? std::make_unique<std::istringstream>(std::move(*bytes), std::ios::binary) : nullptr;
    }
    if (!MayExist(path)) {
        return nullptr;
    }
    auto file = std::make_unique<std::ifstream>();
    if (!OpenSettingsFile(path, *file, caller)) {
        return nullptr;
    }
    return file;
}

bool ListedSettingsFileExists(const std::string& path)
{
    if (IsKeptInMemory(path)) {
        return BytesInMemory(path).has_value();
    }
    std::error_code error;
    return MayExist(path) && std::filesystem::exists(path, error);
}

void StartDiskTick()
{
    ++diskTick;
}

std::uint64_t CurrentDiskTick()
{
    return diskTick.load();
}

namespace {

std::function<void(const std::string&)>& SaveObserver()
{
    static std::function<void(const std::string&)> observer;
    return observer;
}

// Something at path that a save leaves alone: a FIFO, a device, a folder. A link is not looked through, as
// the save replaces it whatever it names.
bool IsNeitherFileNorLink(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode);
}

// A regular file at path that the user made read-only (no write permission for anyone), or that this
// process may not write: the folder may still let it be replaced, but the user's choice is kept.
bool IsReadOnlyFile(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
}

}  // namespace

bool SaveSettingsFile(const std::string& path, const std::string& caller, const std::function<void(std::ostream&)>& write)
{
    if (IsKeptInMemory(path)) {
        std::ostringstream bytes(std::ios::binary);
        write(bytes);
        MemoryFiles& memory = Memory();
        const std::lock_guard<std::mutex> lock(memory.mutex);
        memory.bytes[path] = bytes.str();
        return true;
    }
    if (IsNeitherFileNorLink(path)) {
        ReportOtherKind(path, caller);
        return false;
    }
    if (IsReadOnlyFile(path)) {
        if (Reports().FirstReadOnly(path)) {
            ulog::Fail("Can not write file '" + path + "'. It is read-only; it is kept as it is.", caller);
        }
        return false;
    }
    // Others who can write in the settings folder must not steer the write to a file elsewhere through a
    // link in a settings file's place.
    std::string reason;
    const bool written = utils::TryWriteReplacing(
        path,
        [&write](std::ostream& stream) {
            write(stream);
            return true;
        },
        utils::LinkAtTarget::Replace, reason);
    ForgetListings();
    if (!written) {
        if (Reports().FirstSaveFailure(reason, path)) {
            ulog::Fail("Can not write file '" + path + "'. " + reason +
                           " Saves that fail alike are not reported again until one succeeds.",
                       caller);
        }
        return false;
    }
    Reports().Saved(path);
    if (SaveObserver()) {
        SaveObserver()(path);
    }
    return true;
}

bool LeavesKeptFileAlone(std::optional<std::string>& leavingBody, const std::string& body)
{
    if (!leavingBody) return false;
    if (body == *leavingBody) return true;
    leavingBody.reset();
    return false;
}

void SetSettingsSaveObserver(std::function<void(const std::string& path)> observer)
{
    SaveObserver() = std::move(observer);
}

}  // namespace nevo::internal
