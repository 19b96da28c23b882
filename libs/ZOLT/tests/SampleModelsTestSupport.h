#pragma once
// Where the sample models of Debian's assimp-testmodels package lie, for the tests that import files nobody
// here wrote.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace zolt::testing {

// The package's models folder, or an empty path when the package is not installed.
inline std::filesystem::path FindSampleModels()
{
    for (const char* candidate : {"/usr/share/assimp/models", "/usr/share/assimp-testmodels/models",
                                  "/usr/share/assimp-testmodels"}) {
        if (std::filesystem::is_directory(candidate)) return candidate;
    }
    return {};
}

// Every file of the imported formats in the PLY, OBJ, Collada, STL, FBX and BVH folders (and the folder of
// broken files when asked), sorted.
inline std::vector<std::filesystem::path> SampleModelFiles(const std::filesystem::path& models, bool with_invalid)
{
    std::vector<std::string> folders = {"PLY", "OBJ", "Collada", "STL", "FBX", "BVH"};
    if (with_invalid) folders.push_back("invalid");
    static const std::vector<std::string> extensions = {".ply", ".obj", ".dae", ".stl", ".fbx", ".bvh"};
    std::vector<std::filesystem::path> files;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(models / folder, error)) {
            if (!entry.is_regular_file()) continue;
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace zolt::testing
