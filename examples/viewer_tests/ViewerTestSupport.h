#pragma once
// What the viewer tests share: a fresh folder per case, OBJ files of cubes written into it, the viewer
// run there under the test display, and the files it leaves (screenshot, log, settings) read back.

#include <stb_image.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glm/glm.hpp>

#include "../SettingsFolderName.h"
#include "../TemporarySettingsFolder.h"

namespace viewer_testing {

// A fresh folder under the system's temporary folder, named from prefix; removed, with anything a test
// left read-only in it, when the test ends. A link in it is removed, never followed: what it names (the
// project's assets) keeps its modes.
class Folder {
public:
    explicit Folder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        if (path_.empty()) return;
        for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->symlink_status(ignored).type() == fs::file_type::directory) {
                fs::permissions(it->path(), fs::perms::owner_all, ignored);
            }
        }
        fs::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The folder in which the viewer, started in workingFolder on file, keeps that file's settings.
inline std::filesystem::path SettingsFolder(const std::filesystem::path& workingFolder,
                                            const std::filesystem::path& file) {
    return workingFolder / "nevo" / "viewer" / viewer_settings::SettingsFolderName(workingFolder / file);
}

// Cubes of the given side at the given centres, as one OBJ object each: an importer makes one mesh per
// object, so a file of several cubes opens as several parts. A broken cube also has a triangle that
// uses a vertex whose coordinates are not numbers (a damaged file).
inline std::string CubesObj(const std::vector<glm::vec3>& centres, float side, bool broken = false) {
    std::ostringstream file;
    file.precision(9);
    for (std::size_t c = 0; c < centres.size(); ++c) {
        file << "o part" << c << "\n";
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner = centres[c] + side * glm::vec3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                                                                   (i & 4) ? 0.5f : -0.5f);
            file << "v " << corner.x << " " << corner.y << " " << corner.z << "\n";
        }
        const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
        const int base = static_cast<int>(c) * 8 + 1;
        for (const auto& face : faces) {
            file << "f " << base + face[0] << " " << base + face[1] << " " << base + face[2] << "\n";
        }
    }
    if (broken) {
        file << "v nan nan nan\nf 1 2 " << centres.size() * 8 + 1 << "\n";
    }
    return file.str();
}

// Writes the cubes to path, making its folder first.
inline void WriteCubes(const std::filesystem::path& path, const std::vector<glm::vec3>& centres, float side) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << CubesObj(centres, side);
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The folders and files under a root as they are when taken, put back by Restore (contents and modes;
// whatever was added since is removed). Cases that each start from what one viewer run stored take it
// once instead of running the viewer again for each.
class TreeSnapshot {
public:
    explicit TreeSnapshot(const std::filesystem::path& root) : root_(root) {
        namespace fs = std::filesystem;
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            const fs::file_status status = it->symlink_status();
            Entry entry{fs::relative(it->path(), root), status.type(), status.permissions(), {}};
            if (entry.type == fs::file_type::regular) entry.bytes = ReadBytes(it->path());
            entries_.push_back(std::move(entry));
        }
        rootPermissions_ = fs::status(root).permissions();
    }
    void Restore() const {
        namespace fs = std::filesystem;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
        fs::create_directory(root_);
        // Parents come before their children in the walk; modes are set last so that a folder without
        // write permission still gets its files.
        for (const Entry& entry : entries_) {
            if (entry.type == fs::file_type::directory) fs::create_directory(root_ / entry.path);
            if (entry.type == fs::file_type::regular) {
                std::ofstream(root_ / entry.path, std::ios::binary | std::ios::trunc) << entry.bytes;
            }
        }
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->type == fs::file_type::directory || it->type == fs::file_type::regular) {
                fs::permissions(root_ / it->path, it->permissions);
            }
        }
        fs::permissions(root_, rootPermissions_);
    }

private:
    struct Entry {
        std::filesystem::path path;
        std::filesystem::file_type type;
        std::filesystem::perms permissions;
        std::string bytes;
    };
    std::filesystem::path root_;
    std::filesystem::perms rootPermissions_ = std::filesystem::perms::none;
    std::vector<Entry> entries_;
};

// An RGB picture; empty when its file could not be read.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    glm::ivec3 At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

inline Image ReadPng(const std::filesystem::path& path) {
    Image image;
    int channels = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &image.width, &image.height, &channels, 3);
    if (data) {
        image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
        stbi_image_free(data);
    }
    return image;
}

// One run of the viewer: the shell command, its exit status (-1 when it did not exit by itself), the
// screenshot it was asked for and what it printed.
struct ViewerExit {
    std::string command;
    int status = -1;
    std::filesystem::path screenshot;
    std::string log;
};

// Runs the viewer from folder on file for a few frames and saves the window as shot in folder, the
// output next to it in shot + ".log". prefix goes before the viewer's path (environment, a wrapper).
inline ViewerExit StartViewer(const std::filesystem::path& folder, const std::filesystem::path& file,
                              const std::string& shot, const std::string& prefix = {}) {
    ViewerExit exit;
    exit.screenshot = folder / shot;
    const std::string png = exit.screenshot.string();
    exit.command = "cd '" + folder.string() + "' && " + prefix + " '" VIEWER_BINARY "' '" + file.string() +
                   "' --frames 5 --screenshot '" + png + "' > '" + png + ".log' 2>&1";
    const int status = std::system(exit.command.c_str());
    exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    exit.log = ReadBytes(png + ".log");
    return exit;
}

// The viewer running on file from folder until it is closed (no frame count), its output in log, with
// TMPDIR set to temp when one is given. A run still going when the object ends is killed.
class RunningViewer {
public:
    RunningViewer(const std::filesystem::path& folder, const std::filesystem::path& file,
                  const std::filesystem::path& log, const std::filesystem::path& temp = {})
        : log_(log) {
        pid_ = fork();
        if (pid_ != 0) return;
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        if (!temp.empty()) setenv("TMPDIR", temp.c_str(), 1);
        // The test runner may ignore or block some of these; the viewer starts as from a terminal.
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl(VIEWER_BINARY, VIEWER_BINARY, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    RunningViewer(const RunningViewer&) = delete;
    RunningViewer& operator=(const RunningViewer&) = delete;
    ~RunningViewer() {
        if (pid_ <= 0 || finished_) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    // Whether the viewer has shown the file and waits for the user (it says how to close the window).
    bool WaitUntilShown(std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Log().find("Close the window to quit.") != std::string::npos) return true;
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                finished_ = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Signal(int signal) const { kill(pid_, signal); }
    // Waits for the viewer to end; false when it has not ended within the limit (it is then killed).
    bool WaitForExit(std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!finished_ && std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) finished_ = true;
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return finished_;
    }
    // The exit status, -1 when it did not exit by itself (killed by a signal, or still running).
    int Status() const { return finished_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    std::string Log() const { return ReadBytes(log_); }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool finished_ = false;
};

}  // namespace viewer_testing
