#include "ZOLT/src/io/worker/ModelFolder.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/Log.h"

namespace zolt::worker {

namespace {

struct Installed {
    bool on = false;
    std::string model;
    // The model's folder as the paths of the import begin with it ("models/"), empty for a bare name.
    std::string prefix;
    int model_fd = -1;
    int folder_fd = -1;
};

Installed& State()
{
    static Installed installed;
    return installed;
}

const char* KindOf(mode_t mode)
{
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// The descriptor when it is a regular file; otherwise it is closed, and refused by name unless it is a
// folder (which readers probe for quietly).
int RegularOnly(int fd, const std::string& path)
{
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    ::close(fd);
    if (!S_ISDIR(info.st_mode)) {
        ulog::Warn("File \"" + path + "\" is " + KindOf(info.st_mode) + ", not a regular file; it is not read.",
                   "zolt::worker::ModelFolder");
    }
    errno = ENOENT;
    return -1;
}

// Opens a relative path below the folder one name at a time: no symbolic link is followed and ".." never
// leaves the folder. Non-blocking, so that a FIFO does not wait for a writer before it is refused.
int OpenBelow(int folder, const std::string& relative)
{
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= relative.size();) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string name = relative.substr(start, end - start);
        if (name == "..") {
            if (names.empty()) return errno = EACCES, -1;
            names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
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

}  // namespace

void ModelFolder::Install(const std::string& model, int model_fd, int folder_fd)
{
    Installed& state = State();
    const auto separator = model.find_last_of('/');
    state.prefix = separator == std::string::npos ? std::string() : model.substr(0, separator + 1);
    state.model = model;
    state.model_fd = model_fd;
    state.folder_fd = folder_fd;
    state.on = true;
}

std::string ModelFolder::Local(const std::string& path)
{
    const Installed& state = State();
    if (!state.on || state.prefix.empty() || path.compare(0, state.prefix.size(), state.prefix) != 0) return path;
    return path.substr(state.prefix.size());
}

bool ModelFolder::IsHanded(const std::string& path)
{
    const Installed& state = State();
    return state.on && path == state.model;
}

int ModelFolder::Open(const std::string& path)
{
    const Installed& state = State();
    if (!state.on) return RegularOnly(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), path);
    // The host found the handed model a regular file, by the very descriptor: it is not looked at again.
    if (path == state.model) return ::dup(state.model_fd);
    const std::string local = Local(path);
    if (local.empty() || local.front() == '/') {
        ulog::Warn("File \"" + path + "\" lies outside the model's folder; it is not read.", "zolt::worker::ModelFolder");
        return errno = EACCES, -1;
    }
    const int fd = OpenBelow(state.folder_fd, local);
    if (fd < 0 && errno == EACCES) {
        ulog::Warn("File \"" + path + "\" lies outside the model's folder; it is not read.", "zolt::worker::ModelFolder");
    }
    return RegularOnly(fd, path);
}

}  // namespace zolt::worker
