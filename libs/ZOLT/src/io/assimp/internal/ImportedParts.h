#pragma once
// Everything one import of a model file makes: materials, named meshes and point clouds, skeletons and
// actions. Held by zolt::AssimpImporter; the import worker sends it to its host as an import record.

#include <cstdint>
#include <string>
#include <vector>

#include "ZOLT/src/MaterialModel.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/assimp/internal/HeldMeshes.h"
#include "ZOLT/src/io/assimp/internal/ImportedAction.h"
#include "ZOLT/src/io/assimp/internal/ImportedSkeleton.h"

namespace ai_utils {

struct ImportedPointCloud {
    std::string name;
    // Kept as the file gives it; point clouds have no material.
    std::uint32_t material_index = 0;
    zolt::PointCloud cloud;
};

struct ImportedParts {
    std::vector<zolt::MaterialModel> materials;
    HeldMeshes meshes;
    std::vector<ImportedPointCloud> point_clouds;
    std::vector<ImportedSkeleton> skeletons;
    std::vector<ImportedAction> actions;
};

}  // namespace ai_utils
