#pragma once
// A folder of this test process under the temporary directory, for files a test writes and reads
// back. Named with the process id, so tests running side by side never share it; removed when the
// process ends.

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace zolt_test {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()))) {}
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, or a subfolder of it, created when first asked for.
    std::filesystem::path Folder(const std::string& subfolder = {}) const {
        const std::filesystem::path folder = subfolder.empty() ? path_ : path_ / subfolder;
        std::filesystem::create_directories(folder);
        return folder;
    }

    // Writes the text to a file of that name in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = (Folder() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

private:
    std::filesystem::path path_;
};

}  // namespace zolt_test
