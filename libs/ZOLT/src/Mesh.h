#pragma once
// Triangle mesh binding vertices (a point cloud with per-vertex properties), faces and material by shared
// pointers; copies share their parts. Built by the importers and by hosts, drawn by the mesh renderer.

#include <memory>
#include <string>

#include "ZOLT/src/MaterialModel.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Triangulation.h"
#include "zolt_export.h"

namespace zolt {

struct ZOLT_EXPORT Mesh {
    Mesh() = default;
    Mesh(const Mesh&) = default;
    Mesh(Mesh&&) = default;
    Mesh& operator=(const Mesh&) = default;
    Mesh& operator=(Mesh&&) = default;
    // Hosts may extend the mesh and own it through a pointer to this base.
    virtual ~Mesh();

    // Each part may be empty (null).
    std::shared_ptr<PointCloud> points;
    std::shared_ptr<Triangulation> triangulation;
    std::shared_ptr<MaterialModel> material;

    // Gives the mesh three new parts (meshes sharing the old ones keep them) and fills them with the
    // first mesh of the file (zolt::Importer).
    virtual bool Import(const std::string& path);
    // Writes the mesh alone to the path, the format chosen by the extension (zolt::Exporter).
    virtual bool Export(const std::string& path) const;

    // True when the vertex cloud is set and holds at least one point.
    bool HasPoints() const;
    // True when the triangulation is set and holds at least one face.
    bool HasFaces() const;
    // True when a material is set, whatever it holds.
    bool HasMaterial() const;
};

} // namespace zolt
