#pragma once
// Conversion of Assimp's materials and their texture files into the library's material model. Internal
// to the Assimp import bridge (zolt::AssimpImporter); never exported.

#include <string>

#include <assimp/material.h>

#include "ZOLT/src/MaterialModel.h"

namespace ai_utils {

// A texture path taken from a file is used only when it names an existing file inside the model's
// directory: absolute paths and paths leading out of it give the empty string.
std::string ResolveTexturePath(const std::string& directory, const std::string& texture_path);

// Diffuse, normal-map and displacement textures, ambient, diffuse and specular colours and shininess.
void ImportMaterial(const aiMaterial& material, const std::string& directory, zolt::MaterialModel& model);

}  // namespace ai_utils
