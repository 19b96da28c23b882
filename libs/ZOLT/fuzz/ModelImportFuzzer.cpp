// libFuzzer entry point: any bytes, written as a model file of one format (the extension is given when
// the target is built), are imported in this process the way the model reader worker imports them
// (zolt::AssimpImporter::LoadFileInProcess), so that coverage guides the fuzzer, and handed out completely
// without crashing, hanging or allocating beyond a bound: the checks in front of Assimp must refuse what
// it mishandles.

#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/io/AssimpImporter.h"

#ifndef ZOLT_FUZZ_EXTENSION
#error "ZOLT_FUZZ_EXTENSION names the format to fuzz"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = zolt_fuzz::WriteInput(data, size, "zolt_import_fuzz", ZOLT_FUZZ_EXTENSION);
    zolt::AssimpImporter importer;
    if (!importer.LoadFileInProcess(path)) return 0;
    zolt::PointCloud cloud;
    zolt::Mesh mesh;
    zolt::Skeleton skeleton;
    for (std::size_t i = 0; i < importer.GetPointCloudCount(); ++i) importer.GetPointCloud(cloud, i);
    for (std::size_t i = 0; i < importer.GetMeshCount(); ++i) importer.GetMesh(mesh, i);
    for (std::size_t i = 0; i < importer.GetSkeletonCount(); ++i) importer.GetSkeleton(skeleton, i);
    std::vector<zolt::SkeletonAction> actions;
    importer.GetAllSkeletonActions(actions);
    return 0;
}
