#pragma once
// The texture files a model's materials name, decoded on the host's side once the model is read: in
// picture workers that never saw the model. Used by zolt::AssimpImporter.

#include <cstdint>

#include "ZOLT/src/io/assimp/internal/AssimpMaterials.h"
#include "ZOLT/src/io/assimp/internal/ImportedParts.h"
#include "ZOLT/src/io/internal/ModelFile.h"

namespace zolt::worker {

// Decodes the texture files the materials of `model`'s parts name from its folder (as
// ai_utils::FindTextureFile gives them), in picture workers that never saw the model, and gives each
// material the decoded picture (into the parts' pictures, once a file) beside the file's path (zolt::worker::TexturePath; the picture is drawn in its place). Each file is opened
// from the model's folder (zolt::worker::OpenTextureFile), never through the kernel's process files.
// Together with the embedded pictures they stay within `budget`, weighed in the materials' order before
// decoding: a file past it is not used, with a warning naming it, and so is a file that cannot be a picture
// (a device, a file of /proc, a name leading through the kernel's process files), with a warning naming it
// and what it is; one that does not decode is not used either, with one error naming it. Either way its
// name is taken from the material, so that nothing tries it again. Past the bounds of FrameLog.h, those
// lines give way to one counting the files (an error when any of them is).
void DecodeTextureFiles(ai_utils::ImportedParts& parts, const ModelFile& model,
                        std::uint64_t budget = ai_utils::TextureSources::TEXTURE_BUDGET);

}  // namespace zolt::worker
