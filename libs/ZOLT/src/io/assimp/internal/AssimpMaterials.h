#pragma once
// Conversion of Assimp's materials and their textures (files beside the model or pictures embedded in
// it) into the library's material model. Internal to the Assimp import bridge (zolt::AssimpImporter).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <assimp/material.h>

#include "ZOLT/src/MaterialModel.h"
#include "ZOLT/src/io/assimp/internal/HeldPictures.h"

struct aiScene;
struct aiTexture;

namespace ai_utils {

// The file a texture path taken from the model at `directory` (zolt::worker::ModelDirectory) names, as
// named from the model's folder (zolt::worker::TexturePath gives its path): relative paths (with '/' or
// Windows '\\' separators, or as "file:" URIs) relative to that folder with '/' separators, absolute ones
// as they stand, wherever the file lies. A path that names no regular file (missing, a directory, a pipe,
// a device, or one holding a NUL, also as "%00"), or lies in a folder that may not be searched, gives the
// empty string and a warning naming it and why; the picture itself is checked by whoever loads it.
std::string FindTextureFile(const std::string& directory, const std::string& texture_path);

// Warns of each diffuse, normal-map or displacement texture path of an OBJ material library's text that
// is too long for Assimp, which leaves such a path out of the material without a word.
void WarnOfOverlongTexturePaths(std::string_view text);

// Where the texture references of one model's materials lead: a picture embedded in the file ("*0" or
// the embedded picture's file name) or a file the model names. Each reference is resolved once per
// load, so a missing file is warned about once however many materials name it, and each embedded
// picture is decoded once, kept apart in the import's table of pictures and named by every material that
// uses it. A reference as long as Assimp's
// strings hold may have been cut and is not used.
// The model's embedded pictures together stay within TEXTURE_BUDGET once decoded: each picture is weighed
// from its checked header before anything decodes it, and those past the budget are not used, with a
// warning naming them. Texture files are only found here, and named from the model's folder; the host
// decodes them (DecodeTextureFiles), within what the embedded pictures left of the budget.
class TextureSources {
public:
    // Bytes of decoded RGBA pixels: two pictures at the decoder's limit of 8192 x 8192, or 32 of
    // 2048 x 2048. The host holds each texture once decoded and once more on the GPU side.
    static constexpr std::uint64_t TEXTURE_BUDGET = std::uint64_t(512) << 20;

    struct Texture {
        std::string file;                              // from the model's folder; empty when not a usable file
        // Its place in the table; MaterialPictures::NONE when not embedded or not decodable.
        std::uint32_t embedded = MaterialPictures::NONE;
    };

    // `directory` is the model's (zolt::worker::ModelDirectory); `scene` may be null (no embedded
    // pictures). Both the scene and `pictures`, which takes the decoded pictures, must outlive this object.
    TextureSources(std::string directory, const aiScene* scene, HeldPictures& pictures);

    const Texture& Resolve(const std::string& reference);

private:
    // The embedded picture the reference names, or null; an index past the pictures is logged.
    const aiTexture* FindEmbedded(const std::string& reference, unsigned int& index) const;
    // The decoded picture's place in the table, or MaterialPictures::NONE.
    std::uint32_t Decode(const aiTexture& texture, unsigned int index);
    // Whether a picture of these sides still fits the budget, which it then takes; warns naming `what`
    // when it does not.
    bool Afford(int width, int height, const std::string& what);

    std::string directory_;
    const aiScene* scene_;
    HeldPictures& pictures_;
    std::map<std::string, Texture> resolved_;
    std::map<unsigned int, std::uint32_t> decoded_;
    std::uint64_t budget_spent_ = 0;
};

// The warning for a texture, named by `what`, that would take the model's textures past the budget.
std::string PastBudget(const std::string& what, std::uint64_t width, std::uint64_t height, std::uint64_t budget);


// Diffuse, normal-map and displacement textures, ambient, diffuse and specular colours and shininess; the
// embedded pictures the slots show into `pictures`, the model keeping their files' names alone.
void ImportMaterial(const aiMaterial& material, TextureSources& textures, zolt::MaterialModel& model,
                    MaterialPictures& pictures);

}  // namespace ai_utils
