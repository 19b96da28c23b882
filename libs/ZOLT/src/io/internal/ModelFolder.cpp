#include "ZOLT/src/io/internal/ModelFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/Log.h"
#include "ZOLT/src/io/internal/ForkAndExit.h"
#include "ZOLT/src/io/internal/ModelFile.h"
#include "ZOLT/src/io/internal/TextureFile.h"

namespace zolt::worker {

namespace {

struct Installed {
    bool on = false;
    std::string model;
    // The model's folder as the paths of the import name it, in normal form; "." for a bare name.
    std::filesystem::path folder;
    OpenedFile handed;
    int folder_fd = -1;
    // Files already warned of: a reader that asks again gets no second warning.
    std::set<std::string> warned;
};

// Kept by the rule of ForkAndExit.h.
io::Lasting<Installed> installed;

Installed& State() { return installed.value; }

// Warns of a file once per import, however its path is spelt.
void WarnOnce(const std::string& path, const std::string& what)
{
    if (!State().warned.insert(std::filesystem::path(path).lexically_normal().string()).second) return;
    ulog::Warn("File \"" + path + "\" " + what + "; it is not read.", "zolt::worker::ModelFolder");
}

// A path below the folder and what it names there, or why it names nothing there.
enum class Where { Below, Outside };

// The path relative to the model's folder, in normal form ("a//b.mtl" is "a/b.mtl"), which holds ".."
// only at its start. Outside when it names anything not below the folder: another folder by absolute path,
// or ".." above it (refused here, not taken as the folder itself), so a path below holds no "..".
Where Relative(const std::string& path, std::filesystem::path& relative)
{
    namespace fs = std::filesystem;
    const Installed& state = State();
    const fs::path normal = fs::path(path).lexically_normal();
    if (state.folder == ".") {
        relative = normal;
    } else if (normal.is_absolute() != state.folder.is_absolute()) {
        return Where::Outside;
    } else {
        relative = normal.lexically_relative(state.folder);
    }
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") return Where::Outside;
    return Where::Below;
}

// The file with its size when it is a regular one; otherwise it is closed, and refused by name unless it is
// a folder (which readers probe for quietly).
OpenedFile RegularOnly(int fd, const std::string& path)
{
    if (fd < 0) return {};
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        return {fd, static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0))};
    }
    ::close(fd);
    if (!S_ISDIR(info.st_mode)) WarnOnce(path, std::string("is ") + KindOfFile(info.st_mode) + ", not a regular file");
    errno = EISDIR;
    return {};
}

// Opens a path below the folder (Relative's, without "..") one name at a time: no symbolic link is
// followed. Non-blocking, so that a FIFO does not wait for a writer before it is refused.
int OpenBelow(int folder, const std::filesystem::path& relative)
{
    std::vector<std::string> names;
    for (const auto& name : relative) {
        if (!name.empty() && name != ".") names.push_back(name.string());
    }
    if (names.empty()) return errno = EISDIR, -1;
    std::vector<int> entered;
    int at = folder;
    for (std::size_t i = 0; i + 1 < names.size() && at >= 0; ++i) {
        at = ::openat(at, names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (at >= 0) entered.push_back(at);
    }
    const int fd = at < 0 ? -1 : ::openat(at, names.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const int error = errno;
    for (int opened : entered) ::close(opened);
    errno = error;
    return fd;
}

// Assimp looks for an OBJ file's material library under the model's own name too, when the one the model
// names is missing: a guess, not a file the model names.
bool IsGuessedLibrary(const std::string& path)
{
    const std::string& model = State().model;
    return model.size() > 3 && path == model.substr(0, model.size() - 3) + "mtl";
}

}  // namespace

void ModelFolder::Install(const std::string& model, OpenedFile handed, int folder_fd)
{
    Installed& state = State();
    const std::filesystem::path folder = std::filesystem::path(model).parent_path().lexically_normal();
    state.folder = folder.empty() ? std::filesystem::path(".") : folder;
    state.model = model;
    state.handed = handed;
    state.folder_fd = folder_fd;
    state.warned.clear();
    state.on = true;
}

std::string ModelFolder::Local(const std::string& model_directory, const std::string& from_folder)
{
    return State().on ? from_folder : TexturePath(model_directory, from_folder);
}

bool ModelFolder::IsHanded(const std::string& path)
{
    const Installed& state = State();
    return state.on && path == state.model;
}

OpenedFile ModelFolder::Open(const std::string& path, bool probe)
{
    const Installed& state = State();
    if (!state.on) return RegularOnly(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), path);
    // The host found the handed model a regular file of its size, by the very descriptor: it is not looked
    // at again.
    if (path == state.model) return {::dup(state.handed.fd), state.handed.size};
    std::filesystem::path relative;
    if (Relative(path, relative) == Where::Outside) {
        WarnOnce(path, "lies outside the model's folder");
        errno = EACCES;
        return {};
    }
    const int fd = OpenBelow(state.folder_fd, relative);
    if (fd < 0 && errno == ENOENT && !probe && !IsGuessedLibrary(path)) WarnOnce(path, "is missing");
    else if (fd < 0 && errno == ELOOP) WarnOnce(path, "is a symbolic link, which is not followed");
    else if (fd < 0 && errno != ENOENT && errno != EISDIR) WarnOnce(path, std::string("cannot be opened: ") + std::strerror(errno));
    return RegularOnly(fd, path);
}

}  // namespace zolt::worker
