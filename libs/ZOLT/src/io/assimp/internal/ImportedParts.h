#pragma once
// Everything one import of a model file makes: materials, named meshes and point clouds, skeletons and
// actions. Held by zolt::AssimpImporter; the import worker sends it to its host as an import record.

#include <cstdint>
#include <string>
#include <vector>

#include "ZOLT/src/MaterialModel.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/assimp/internal/HeldMeshes.h"
#include "ZOLT/src/io/assimp/internal/HeldPictures.h"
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
    // Without their pictures, which `pictures` holds and `material_pictures` names.
    std::vector<zolt::MaterialModel> materials;
    // The pictures of each material's slots, by its place in `materials`; a material past them shows none.
    std::vector<MaterialPictures> material_pictures;
    HeldPictures pictures;
    HeldMeshes meshes;
    std::vector<ImportedPointCloud> point_clouds;
    std::vector<ImportedSkeleton> skeletons;
    std::vector<ImportedAction> actions;

    MaterialPictures PicturesOf(std::size_t material) const
    {
        return material < material_pictures.size() ? material_pictures[material] : MaterialPictures();
    }
    // The material as handed out, showing its pictures.
    zolt::MaterialModel MaterialOf(std::size_t material) const
    {
        zolt::MaterialModel dressed = materials.at(material);
        pictures.Dress(dressed, PicturesOf(material));
        return dressed;
    }
};

}  // namespace ai_utils
