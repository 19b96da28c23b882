/*
 * Lists a directory's PNG files, caches the listing per directory for the whole process and turns
 * file names into selector texts. SharedMatcapFiles decides under one lock whether its stored
 * listing is still current and calls ListMatcapFiles when it is not. MatcapItems runs each name
 * through MatcapItemText and keeps the order, so an item's index also indexes the file list.
 */
#include "NEVO/modules/internal/MatcapListing.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

#include "NEVO/internal/SettingsFile.h"
#include "Utils/PathNames.h"

namespace nevo::modules::internal {

namespace {

bool EndsWithPng(const std::string& name)
{
    static const std::string extension = ".png";
    // The size test comes first because the subtraction would wrap around for a name shorter than
    // the extension.
    return name.size() >= extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

}  // namespace

std::vector<std::string> ListMatcapFiles(const std::string& directory)
{
    std::vector<std::string> names;
    std::error_code error;
    // Error-code forms throughout: an unreadable directory or entry ends the listing, never the caller.
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        // Kept apart from the loop's error, so an entry whose type cannot be read does not end the
        // listing; it counts as no directory.
        std::error_code typeError;
        if (entry->is_directory(typeError)) continue;
        std::string name = entry->path().filename().string();
        if (EndsWithPng(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::shared_ptr<const std::vector<std::string>> SharedMatcapFiles(const std::string& directory)
{
    struct Listing {
        std::optional<std::filesystem::file_time_type> modified;
        std::shared_ptr<const std::vector<std::string>> files;
        std::uint64_t checkedTick = 0;
    };
    static std::mutex mutex;
    static std::map<std::string, Listing> listings;

    const std::lock_guard<std::mutex> lock(mutex);
    Listing& listing = listings[directory];
    const std::uint64_t tick = nevo::internal::CurrentDiskTick();
    if (listing.files && listing.checkedTick == tick) return listing.files;
    listing.checkedTick = tick;
    std::error_code error;
    // Read before the directory is listed, so a change made during the listing can still show as a
    // different time at a later tick.
    std::optional<std::filesystem::file_time_type> modified = std::filesystem::last_write_time(directory, error);
    // A directory whose time cannot be read is listed at every tick, as an uncached one would be.
    if (error) modified.reset();
    if (!listing.files || !modified || listing.modified != modified) {
        // A new vector replaces the old one, so callers that still hold the earlier listing keep
        // it unchanged.
        listing.files = std::make_shared<const std::vector<std::string>>(ListMatcapFiles(directory));
        listing.modified = modified;
    }
    return listing.files;
}

std::string MatcapItemText(const std::string& fileName)
{
    const std::string_view base = utils::FileNameOf(fileName, utils::PathSeparators::SlashOrBackslash);
    return std::string(base.substr(0, base.find('.')));
}

std::vector<std::string> MatcapItems(const std::vector<std::string>& files)
{
    std::vector<std::string> items;
    for (const std::string& name : files) items.push_back(MatcapItemText(name));
    return items;
}

}  // namespace nevo::modules::internal
