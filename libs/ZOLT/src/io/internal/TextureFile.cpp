#include "ZOLT/src/io/internal/TextureFile.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Utils/PathNames.h"
#include "ZOLT/src/io/internal/ModelFile.h"

namespace zolt::worker {

namespace {

// Whether the path, made absolute from the working folder, lies where the kernel keeps its process files:
// what a kernel without openat2 can tell of a name before opening it.
bool NamesProcessFiles(const std::string& name)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(name), error).lexically_normal();
    if (error) return true;
    const std::string text = absolute.string();
    const auto within = [&text](const std::string& folder) {
        return text == folder || text.compare(0, folder.size() + 1, folder + "/") == 0;
    };
    return within("/proc") || within("/dev/fd") || text.compare(0, 8, "/dev/std") == 0;
}

}  // namespace

const char* const THROUGH_PROCESS_FILES = "leads through the kernel's process files";

std::string ModelDirectory(const std::string& model_path)
{
    const std::size_t separator = utils::LastPathSeparator(model_path, utils::PathSeparators::SlashOrBackslash);
    return separator == std::string::npos ? std::string("./") : model_path.substr(0, separator);
}

std::string TexturePath(const std::string& model_directory, const std::string& from_folder)
{
    return !from_folder.empty() && from_folder.front() == '/' ? from_folder : model_directory + "/" + from_folder;
}

int OpenTextureFile(const ModelFile& model, const std::string& from_folder, const std::string& path,
                    pictures::OpenFor purpose, std::string& refused)
{
    refused.clear();
    const int flags = pictures::OpenFlags(purpose);
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_NO_MAGICLINKS;
    const int fd = static_cast<int>(::syscall(SYS_openat2, model.Folder(), from_folder.c_str(), &how, sizeof how));
    if (fd >= 0 || (errno != ELOOP && errno != ENOSYS)) return fd;
    if (errno == ELOOP) {
        // Refused for a magic link when the name leads somewhere as links are otherwise followed; a loop of
        // links stays the system's error.
        struct stat leads {};
        if (::fstatat(model.Folder(), from_folder.c_str(), &leads, 0) == 0) {
            refused = THROUGH_PROCESS_FILES;
            errno = ELOOP;
        }
        return -1;
    }
    if (NamesProcessFiles(path)) {
        refused = THROUGH_PROCESS_FILES;
        errno = EACCES;
        return -1;
    }
    return ::openat(model.Folder(), from_folder.c_str(), flags);
}

}  // namespace zolt::worker
