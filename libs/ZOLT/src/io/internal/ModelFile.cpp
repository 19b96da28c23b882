/*
 * Turns a model path into a type judged from its name and a pair of open descriptors, one for the
 * regular file and one for the folder holding it. The constructor judges the name, then Open walks
 * any chain of symbolic links by hand, moving the folder descriptor along with each link. The
 * helpers for failures record errno or the kind of file found and return the text that becomes the
 * problem. An empty text means success; after anything else the constructor closes both
 * descriptors and clears the path and status, but keeps the name and the recorded cause.
 */
#include "ZOLT/src/io/internal/ModelFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/PathNames.h"
#include "ZOLT/src/io/internal/SystemCalls.h"

namespace zolt::worker {

namespace {

// As the system follows links in a path.
constexpr int MAX_LINKS = 40;

// `name` seen from `folder`, which a path without one ("m.obj") leaves as is; an absolute name stands alone.
std::string Join(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    // An absolute `name` replaces `folder` in the join below; "models" and "../lib" give
    // "models/../lib", with the ".." kept.
    if (folder.empty() || folder == ".") return name.string();
    if (name == ".") return folder.string();
    return (folder / name).string();
}

}  // namespace

ModelName::ModelName(const std::string& path)
{
    const std::string name(utils::FileNameOf(path, utils::PathSeparators::SlashOrBackslash));
    // Splits at the first dot: "Part.v2.OBJ" gives the extension "v2.obj".
    const auto dot = name.find('.');
    has_extension = dot != std::string::npos;
    extension = file_types::ToLower(has_extension ? name.substr(dot + 1) : path);
    type = file_types::NamesAnyType(path, file_types::ZOLT_TYPES) ? file_types::Type::ZOLT
                                                                   : file_types::GetTypeFromPath(extension);
}

ModelName ModelName::OfType(file_types::Type type)
{
    ModelName name(std::string{});
    name.extension = file_types::GetExtension(type);
    name.has_extension = !name.extension.empty();
    name.type = type;
    return name;
}

const char* KindOfFile(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

ModelFile::ModelFile(const std::string& path) : name_(path)
{
    // Assigned in the body, not the initialiser list: `error_` and `found_kind_` are declared
    // after `problem_`, so their default initialisers would wipe what Open recorded.
    problem_ = Open(path);
    if (problem_.empty()) return;
    for (int* fd : {&fd_, &folder_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    read_path_.clear();
    status_ = {};
}

std::string ModelFile::Open(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path named(path);
    std::string folder = named.has_parent_path() ? named.parent_path().string() : std::string(".");
    std::string name = named.filename().string();
    // A name ending in '/' (or "." and "..") names a folder, which the checks below say as such.
    if (name.empty() || name == "." || name == "..") {
        // For "models/" the whole path is opened as the folder and "." is looked at inside it, so
        // the result is "it is a folder".
        folder = path;
        name = ".";
    }
    folder_ = zolt::system_calls::AboveStandardStreams(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder_ < 0) return SystemError();
    bool followed = false;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::fstatat(folder_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return SystemError();
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISREG(info.st_mode)) return NoRegularFile(info.st_mode);
            break;
        }
        // `links` counts the links already followed: 40 are followed and a 41st is refused, which
        // also ends a cycle.
        if (links == MAX_LINKS) {
            errno = ELOOP;
            return SystemError();
        }
        // A link may report size 0, hence the fallback; readlinkat adds no terminating zero, so
        // the text is cut to the returned length.
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlinkat(folder_, name.c_str(), target.data(), target.size());
        if (length < 0) return SystemError();
        target.resize(static_cast<std::size_t>(length));
        // The target's folder, from the link's own: the one lookup that decides where the model lies.
        const fs::path leads(target);
        const std::string target_folder = leads.has_parent_path() ? leads.parent_path().string() : ".";
        const int next = zolt::system_calls::AboveStandardStreams(
            ::openat(folder_, target_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        // The old folder is closed only after this succeeds, since a relative target is looked up
        // from it; on failure the constructor closes it.
        if (next < 0) return SystemError();
        ::close(folder_);
        folder_ = next;
        folder = Join(folder, target_folder);
        name = leads.filename().string();
        if (name.empty() || name == "." || name == "..") return NoRegularFile(S_IFDIR);
        followed = true;
    }
    // Opened inside the folder, never through a link: one put there since the look above is not followed.
    fd_ = zolt::system_calls::AboveStandardStreams(
        ::openat(folder_, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (fd_ < 0) return SystemError();
    // Looks again through the descriptor, because the name may have come to mean another file
    // since fstatat.
    if (::fstat(fd_, &status_) != 0) return SystemError();
    if (!S_ISREG(status_.st_mode)) return NoRegularFile(status_.st_mode);
    read_path_ = followed ? Join(folder, name) : path;
    return {};
}

std::string ModelFile::SystemError()
{
    // Saved before any later call, such as the constructor's closes, can change errno.
    error_ = errno;
    return std::strerror(error_);
}

std::string ModelFile::NoRegularFile(mode_t mode)
{
    // Keeps the type bits without the permissions; `error_` stays 0, which tells this case from a
    // system failure.
    found_kind_ = mode & S_IFMT;
    return std::string("it is ") + KindOfFile(mode);
}

ModelFile::~ModelFile()
{
    for (int fd : {fd_, folder_}) {
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace zolt::worker
