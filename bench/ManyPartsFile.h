#pragma once
// The COLLADA file the many-part benchmarks open: a square grid of one-triangle cells, split into as
// many parts (meshes in nodes of their own) as asked, so that a file of thousands of parts and one part
// holding the same triangles can be compared.

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline std::string ManyPartsFileName(int parts, int triangles)
{
    return "parts" + std::to_string(parts) + "_of_" + std::to_string(triangles);
}

namespace internal {

// Triangle i of a square grid of `count` triangles, as positions and indices starting at `first`.
inline void AddTriangle(int i, int count, std::size_t first, std::string& positions, std::string& indices)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float x = static_cast<float>(i % side), y = static_cast<float>(i / side);
    const float corners[3][2] = {{x, y}, {x + 0.8f, y}, {x, y + 0.8f}};
    for (const auto& corner : corners) {
        positions += std::to_string(corner[0]) + " " + std::to_string(corner[1]) + " 0 ";
    }
    for (std::size_t corner = 0; corner < 3; ++corner) indices += std::to_string(first + corner) + " ";
}

inline std::string Geometry(int id, int vertices, int triangles, const std::string& positions,
                            const std::string& indices)
{
    const std::string g = "g" + std::to_string(id);
    return "<geometry id=\"" + g + "\"><mesh><source id=\"" + g + "p\"><float_array id=\"" + g + "a\" count=\"" +
           std::to_string(3 * vertices) + "\">" + positions + "</float_array><technique_common><accessor source=\"#" + g +
           "a\" count=\"" + std::to_string(vertices) +
           "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" "
           "type=\"float\"/></accessor></technique_common></source><vertices id=\"" + g +
           "v\"><input semantic=\"POSITION\" source=\"#" + g + "p\"/></vertices><triangles count=\"" +
           std::to_string(triangles) + "\"><input semantic=\"VERTEX\" source=\"#" + g + "v\" offset=\"0\"/><p>" +
           indices + "</p></triangles></mesh></geometry>";
}

}  // namespace internal

// Writes the file of `triangles` triangles as `parts` parts, split as evenly as they go, into the folder
// (ending in a separator) unless it is there already; returns its path.
inline std::string WriteManyPartsFile(const std::string& folder, int parts, int triangles)
{
    const std::string path = folder + ManyPartsFileName(parts, triangles) + ".dae";
    if (std::filesystem::exists(path)) return path;
    std::string geometries, nodes, positions, indices;
    int part = 0, inPart = 0;
    for (int i = 0; i < triangles; ++i) {
        internal::AddTriangle(i, triangles, static_cast<std::size_t>(3 * inPart), positions, indices);
        ++inPart;
        const int last = static_cast<int>(static_cast<long long>(part + 1) * triangles / parts) - 1;
        if (i == last) {
            geometries += internal::Geometry(part, 3 * inPart, inPart, positions, indices);
            nodes += "<node id=\"n" + std::to_string(part) + "\"><instance_geometry url=\"#g" + std::to_string(part) +
                     "\"/></node>";
            positions.clear();
            indices.clear();
            ++part;
            inPart = 0;
        }
    }
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA "
                           "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\"><asset><up_axis>Y_UP"
                           "</up_axis></asset><library_geometries>"
                        << geometries << "</library_geometries><library_visual_scenes><visual_scene id=\"s\">" << nodes
                        << "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene>"
                           "</COLLADA>";
    return path;
}

}  // namespace bench
