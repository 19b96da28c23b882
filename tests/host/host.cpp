// A host program outside the tree: it uses each library through its public headers only, the way an
// application built against an installed copy (CMake package, pkg-config) or a source checkout does.

#include <cstdio>
#include <fstream>
#include <string>

#include "GEOM/GeometryFunctions.h"
#include "QOR/ColorFormat.h"
#include "Utils/Log.h"
#include "Utils/Progress.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Triangulation.h"
#include "ZOLT/src/io/Importer.h"

int main(int argc, char** argv) {
    const std::string block_file = argc > 1 ? argv[1] : "host_cloud.zolt";
    ulog::Info("Host started.", "host::main");
    uprogress::Reset(true);
    uprogress::Add(0.5f);

    zolt::PointCloud cloud;
    cloud.Resize(3);
    for (std::uint32_t i = 0; i < 3; ++i) cloud.GetPositions()[i] = glm::vec3(float(i), 1.0f, 2.0f);
    zolt::PointCloud loaded;
    const bool stored = cloud.Export(block_file) && loaded.Import(block_file);

    // A model file is read by the library's model reader worker, which the library finds beside itself.
    const std::string model_file = block_file + ".obj";
    std::ofstream(model_file) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 2 4\n";
    zolt::Importer model(model_file);
    zolt::Mesh mesh;
    const bool imported = model.GetMeshCount() == 1 && model.GetMesh(mesh, 0) && mesh.points->GetSize() == 4 &&
                          mesh.triangulation->GetFaceCount() == 2;

    const float distance = geom::GetDistance(glm::vec3(1.0f, 2.0f, 5.0f), geom::Plane(glm::vec3(0.0f), {0, 0, 1}));
    const qor::ColorFormat format(qor::ColorType::UNorm8, 4);

    const bool ok = stored && imported && loaded.GetSize() == 3 && loaded.GetPositions()[2] == glm::vec3(2.0f, 1.0f, 2.0f) &&
                    distance == 5.0f && format.channels == 4 && uprogress::Get() == 0.5f;
    std::printf("host: %s\n", ok ? "every library answered" : "a library gave a wrong answer");
    return ok ? 0 : 1;
}
