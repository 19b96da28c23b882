// Loading and saving of point clouds, scans and meshes by file name, through the importer and exporter
// front ends: each call uses one importer or exporter and the first object of the file.
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/Exporter.h"
#include "ZOLT/src/io/Importer.h"

namespace zolt {

bool PointCloud::Import(const std::string& path)
{
    Clear();
    Importer importer;
    return importer.LoadFile(path) && importer.GetPointCloud(*this, 0);
}

bool PointCloud::Export(const std::string& path) const
{
    Exporter exporter;
    exporter.AddPointCloud(*this);
    return exporter.SaveToFile(path);
}

bool Scan::Import(const std::string& path)
{
    Clear();
    Importer importer;
    return importer.LoadFile(path) && importer.GetScan(*this, 0);
}

bool Scan::Export(const std::string& path) const
{
    Exporter exporter;
    exporter.AddScan(*this);
    return exporter.SaveToFile(path);
}

bool Mesh::Import(const std::string& path)
{
    points = std::make_shared<PointCloud>();
    triangulation = std::make_shared<Triangulation>();
    material = std::make_shared<MaterialModel>();
    Importer importer;
    return importer.LoadFile(path) && importer.GetMesh(*this, 0);
}

bool Mesh::Export(const std::string& path) const
{
    Exporter exporter;
    exporter.AddMesh(*this);
    return exporter.SaveToFile(path);
}

}  // namespace zolt
