#pragma once
// Makes writes fail as on a full disk: files of this process cannot grow past a few bytes while the
// guard lives (RLIMIT_FSIZE; the signal it raises is ignored, so writes fail with EFBIG). Used by the
// writer tests, each of which runs in its own process.

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace zolt_test {

class ScopedFullDisk {
public:
    explicit ScopedFullDisk(rlim_t bytes = 16) {
        getrlimit(RLIMIT_FSIZE, &former_);
        former_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = former_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;
    ~ScopedFullDisk() {
        setrlimit(RLIMIT_FSIZE, &former_);
        std::signal(SIGXFSZ, former_handler_);
    }

private:
    rlimit former_{};
    void (*former_handler_)(int) = SIG_DFL;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder holding one file with the given text, which a failed save must leave as it is.
inline std::filesystem::path FolderWithFormerFile(const std::string& folder, const std::string& name,
                                                  const std::string& text = "former contents") {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / (folder + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
}

// True when the folder holds nothing but the named file (no temporary file was left behind).
inline bool OnlyFileInFolder(const std::filesystem::path& file) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path().filename() != file.filename()) return false;
        ++count;
    }
    return count == 1;
}

}  // namespace zolt_test
