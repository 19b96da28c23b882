#pragma once
// Writes point clouds and meshes to OBJ, COLLADA, PLY, STL and FBX through Assimp's exporter.
// zolt::Exporter makes one per save to such a format; hosts may use it directly.

#include <memory>
#include <string>

#include "zolt_export.h"

namespace zolt {

class PointCloud;
struct Mesh;

class ZOLT_EXPORT AssimpExporter {
public:
    // An empty scene with one default material that every exported mesh uses.
    AssimpExporter();
    AssimpExporter(const AssimpExporter&) = delete;
    AssimpExporter& operator=(const AssimpExporter&) = delete;
    virtual ~AssimpExporter();

    // Keeps a copy of the cloud's points, normals, colours and uvs as one-index faces; always true.
    bool AddPointCloud(const PointCloud& cloud);
    // Keeps a copy of the mesh's vertices and triangles. False when the mesh has no faces or a face names
    // a vertex it does not hold; its vertices then stay in the export as points.
    bool AddMesh(const Mesh& mesh);
    // Writes everything added so far; the format follows the extension. For FBX every object is scaled
    // from its space's unit (metres without a space) to centimetres, for COLLADA to metres, the unit the
    // file names. STL facets carry the normals of their winding; a PLY of clouds holds vertices only.
    bool SaveToFile(const std::string& path);

private:
    struct Private;
    std::unique_ptr<Private> private_;
};

}  // namespace zolt
