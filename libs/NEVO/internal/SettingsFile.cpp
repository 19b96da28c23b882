#include "NEVO/internal/SettingsFile.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"

namespace nevo::internal {

bool OpenSettingsFile(const std::string& path, std::ifstream& file, const std::string& caller)
{
    // One look at the path: most settings files of a many-part file do not exist yet.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || status.type() == std::filesystem::file_type::not_found) {
        return false;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        ulog::Fail("\"" + path + "\" is not a regular file; it is not read.", caller);
        return false;
    }
    file.open(path, std::ios::binary);
    return file.is_open();
}

namespace {

std::function<void(const std::string&)>& SaveObserver()
{
    static std::function<void(const std::string&)> observer;
    return observer;
}

}  // namespace

bool SaveSettingsFile(const std::string& path, const std::string& caller, const std::function<void(std::ostream&)>& write)
{
    if (utils::IsNonRegularFile(path)) {
        ulog::Fail("Can not write file '" + path + "'. Something other than a regular file is in its place.", caller);
        return false;
    }
    const bool written = utils::WriteReplacing(path, caller, [&write](std::ostream& stream) {
        write(stream);
        return true;
    });
    if (written && SaveObserver()) {
        SaveObserver()(path);
    }
    return written;
}

void SetSettingsSaveObserver(std::function<void(const std::string& path)> observer)
{
    SaveObserver() = std::move(observer);
}

}  // namespace nevo::internal
