#include "ZOLT/src/io/worker/host/ModelTextures.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "Utils/Log.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/internal/TextureFile.h"
#include "ZOLT/src/io/worker/host/PicturesInWorker.h"

namespace zolt::worker {

using ai_utils::PastBudget;
using ai_utils::Printable;

namespace {

constexpr zolt::MaterialTextures TEXTURE_SLOTS[] = {zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap,
                                                    zolt::MaterialTextures::DisplacementMap};

// The texture files the materials name in place of an embedded picture, each once, in their order, and
// where each stands in that list: a model may name tens of thousands.
struct TextureFiles {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> positions;
};

TextureFiles TextureFilesToDecode(const std::vector<zolt::MaterialModel>& materials)
{
    TextureFiles files;
    for (const zolt::MaterialModel& material : materials) {
        for (zolt::MaterialTextures slot : TEXTURE_SLOTS) {
            std::string file = material.GetTextureFile(slot);
            if (material.GetEmbeddedTexture(slot) == nullptr && !file.empty() &&
                files.positions.emplace(file, files.names.size()).second) {
                files.names.push_back(std::move(file));
            }
        }
    }
    return files;
}

}  // namespace

void DecodeTextureFiles(std::vector<zolt::MaterialModel>& materials, const ModelFile& model,
                        std::uint64_t budget)
{
    const TextureFiles texture_files = TextureFilesToDecode(materials);
    const std::vector<std::string>& files = texture_files.names;
    if (files.empty()) return;
    // The embedded pictures took their part of the budget first.
    std::set<const zolt::Image*> embedded;
    std::uint64_t spent = 0;
    for (const zolt::MaterialModel& material : materials) {
        for (zolt::MaterialTextures slot : TEXTURE_SLOTS) {
            const std::shared_ptr<const zolt::Image> picture = material.GetEmbeddedTexture(slot);
            if (picture != nullptr && embedded.insert(picture.get()).second) {
                spent += std::uint64_t(picture->GetWidth()) * picture->GetHeight() * 4;
            }
        }
    }
    const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(
        files, budget - std::min(spent, budget),
        [&model](const std::string& file, std::string& refused) { return zolt::worker::OpenTextureFile(model, file, refused); });
    for (std::size_t i = 0; i < files.size(); ++i) {
        const zolt::worker::PictureOutcome& outcome = outcomes[i];
        const std::string what = "Texture file '" + Printable(files[i]) + "' named by the model";
        if (outcome.past_budget) {
            ulog::Warn(PastBudget(what, outcome.width, outcome.height, budget), "zolt::worker::DecodeTextureFiles");
        } else if (outcome.not_a_picture_file) {
            ulog::Warn(what + " is not used: it " + outcome.reason + ".", "zolt::worker::DecodeTextureFiles");
        } else if (outcome.picture == nullptr) {
            ulog::Fail(what + " can not be loaded. It " + outcome.reason + ".", "zolt::worker::DecodeTextureFiles");
        }
    }
    for (zolt::MaterialModel& material : materials) {
        for (zolt::MaterialTextures slot : TEXTURE_SLOTS) {
            const std::string file = material.GetTextureFile(slot);
            const auto found = texture_files.positions.find(file);
            if (file.empty() || material.GetEmbeddedTexture(slot) != nullptr || found == texture_files.positions.end()) {
                continue;
            }
            const std::shared_ptr<const zolt::Image>& picture = outcomes[found->second].picture;
            if (picture == nullptr) material.SetTextureFile(slot, {});
            material.SetEmbeddedTexture(slot, picture);
        }
    }
}

}  // namespace zolt::worker
