#pragma once
// The triangles of a square grid of points and a folder of this process for the files a benchmark writes.
// The Assimp import and export benchmarks build their meshes and files with them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <unistd.h>

namespace bench {

// A path in a folder named with the prefix and the process id under the temporary directory.
inline std::string ScratchPath(const std::string& prefix, const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Two triangles per cell of a side x side grid of points numbered row by row.
inline std::vector<glm::uvec3> GridFaces(std::uint32_t side)
{
    std::vector<glm::uvec3> faces;
    faces.reserve(2 * std::size_t{side - 1} * (side - 1));
    for (std::uint32_t y = 0; y + 1 < side; ++y) {
        for (std::uint32_t x = 0; x + 1 < side; ++x) {
            const std::uint32_t i = y * side + x;
            faces.emplace_back(i, i + 1, i + side + 1);
            faces.emplace_back(i, i + side + 1, i + side);
        }
    }
    return faces;
}

}  // namespace bench
