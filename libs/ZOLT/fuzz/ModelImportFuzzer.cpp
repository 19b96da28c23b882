// libFuzzer entry point: any bytes, written as a model file of one format (the extension is given when
// the target is built), are imported through zolt::Importer and handed out completely without crashing,
// hanging or allocating beyond a bound: the checks in front of Assimp must refuse what it mishandles.

#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/io/Importer.h"

#ifndef ZOLT_FUZZ_EXTENSION
#error "ZOLT_FUZZ_EXTENSION names the format to fuzz"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = zolt_fuzz::WriteInput(data, size, "zolt_import_fuzz", ZOLT_FUZZ_EXTENSION);
    zolt::Importer importer;
    if (!importer.LoadFile(path)) return 0;
    zolt::PointCloud cloud;
    zolt::Mesh mesh;
    zolt::Skeleton skeleton;
    for (std::uint64_t i = 0; i < importer.GetPointCloudCount(); ++i) importer.GetPointCloud(cloud, i);
    for (std::uint64_t i = 0; i < importer.GetMeshCount(); ++i) importer.GetMesh(mesh, i);
    for (std::uint32_t i = 0; i < importer.GetSkeletonCount(); ++i) importer.GetSkeleton(skeleton, i);
    std::vector<zolt::SkeletonAction> actions;
    importer.GetAllSkeletonActions(actions);
    return 0;
}
