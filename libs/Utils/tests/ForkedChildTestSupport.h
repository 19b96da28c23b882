#pragma once
// Runs a piece of a test in a forked child: under limits the test process must not take on (a memory
// limit), or as a user other than root, for behaviour that root's rights hide (a read-only file, an
// unreadable one), also for a child that opens a window. Used by the tests of utils, the framework and
// the viewer.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace utils::testing {

// The conventional unprivileged user and group.
constexpr uid_t NOBODY = 65534;

// Runs body in a forked child and returns what it returned (empty when all went as expected), or why
// the child did not finish. No test macros in body: the child's results would be lost.
inline std::string RunInChild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(channel[0]);
        const std::string result = body();
        const char* next = result.data();
        std::size_t left = result.size();
        while (left > 0) {
            const ssize_t written = ::write(channel[1], next, left);
            if (written <= 0) break;
            next += written;
            left -= static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child did not finish: status " + std::to_string(status);
    return result;
}

// RunInChild as NOBODY when this process is root (folder is handed to NOBODY first so that the child
// may write in it); otherwise as the present user.
inline std::string RunAsOtherUser(const std::string& folder, const std::function<std::string()>& body) {
    const bool root = ::geteuid() == 0;
    if (root && ::chown(folder.c_str(), NOBODY, NOBODY) != 0) {
        return std::string("cannot hand the folder over: ") + std::strerror(errno);
    }
    return RunInChild([&]() -> std::string {
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
                     ::setresuid(NOBODY, NOBODY, NOBODY) != 0)) {
            return std::string("cannot become another user: ") + std::strerror(errno);
        }
        return body();
    });
}

// A copy of the folder from at to that every user may read (folders 0755, files 0644), for a child of
// RunAsOtherUser; the modes of from, which may be its owner's alone, do not matter.
inline void ReadableCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::copy(from, to, fs::copy_options::recursive);
    const fs::perms all = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(to, all | enter | fs::perms::owner_write);
    for (const auto& entry : fs::recursive_directory_iterator(to)) {
        const bool folder = entry.symlink_status().type() == fs::file_type::directory;
        fs::permissions(entry.path(), all | fs::perms::owner_write | (folder ? enter : fs::perms::none));
    }
}

// The display's authority file (XAUTHORITY) copied into folder for a child of RunAsOtherUser, which
// sets XAUTHORITY to it: the original often lies in a folder only its owner may enter. Empty when the
// display names no authority file.
inline std::string DisplayAuthorityFor(const std::string& folder) {
    const char* authority = std::getenv("XAUTHORITY");
    if (authority == nullptr || *authority == '\0') return {};
    const std::string copy = (std::filesystem::path(folder) / ".Xauthority").string();
    std::error_code error;
    std::filesystem::copy_file(authority, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error || (::geteuid() == 0 && ::chown(copy.c_str(), NOBODY, NOBODY) != 0)) return {};
    return copy;
}

}  // namespace utils::testing
