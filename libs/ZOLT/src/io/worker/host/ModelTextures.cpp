#include "ZOLT/src/io/worker/host/ModelTextures.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Utils/Log.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/internal/PrintableText.h"
#include "ZOLT/src/io/internal/TextureFile.h"
#include "ZOLT/src/io/worker/host/FrameLog.h"
#include "ZOLT/src/io/worker/host/PicturesInWorker.h"

namespace zolt::worker {

using ai_utils::ImportedParts;
using ai_utils::MaterialPictures;
using ai_utils::PastBudget;
using zolt::io::Printable;

namespace {

constexpr const char* CALLER = "zolt::worker::DecodeTextureFiles";

constexpr zolt::MaterialTextures TEXTURE_SLOTS[] = {zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap,
                                                    zolt::MaterialTextures::DisplacementMap};

// The texture files the materials name in place of an embedded picture, each once, in their order: their
// names from the model's folder and their paths; and, for each slot that names one, in the materials'
// order, its place in that list (a model may name tens of thousands). Two names of one path (relative and
// absolute) are one file.
struct TextureFiles {
    std::vector<std::string> from_folder;
    std::vector<std::string> paths;
    std::vector<std::size_t> of_slots;
};

// The texture file the slot names in place of an embedded picture; empty when none.
std::string NamedTextureFile(const ImportedParts& parts, std::size_t material, zolt::MaterialTextures slot)
{
    return parts.PicturesOf(material)[slot] == MaterialPictures::NONE ? parts.materials[material].GetTextureFile(slot)
                                                                     : std::string();
}

TextureFiles TextureFilesToDecode(const ImportedParts& parts, const ModelFile& model)
{
    std::vector<std::string> names;
    for (std::size_t material = 0; material < parts.materials.size(); ++material) {
        for (zolt::MaterialTextures slot : TEXTURE_SLOTS) {
            std::string name = NamedTextureFile(parts, material, slot);
            if (!name.empty()) names.push_back(std::move(name));
        }
    }
    const std::string directory = ModelDirectory(model.ReadPath());
    TextureFiles files;
    // Never reallocated, so that the paths stay where the keys see them.
    files.paths.reserve(names.size());
    files.of_slots.reserve(names.size());
    std::unordered_map<std::string_view, std::size_t> by_path(names.size());
    for (std::string& name : names) {
        std::string path = TexturePath(directory, name);
        const auto found = by_path.find(path);
        if (found != by_path.end()) {
            files.of_slots.push_back(found->second);
            continue;
        }
        files.of_slots.push_back(files.paths.size());
        files.paths.push_back(std::move(path));
        files.from_folder.push_back(std::move(name));
        by_path.emplace(files.paths.back(), files.of_slots.back());
    }
    return files;
}

}  // namespace

void DecodeTextureFiles(ImportedParts& parts, const ModelFile& model, std::uint64_t budget)
{
    const TextureFiles texture_files = TextureFilesToDecode(parts, model);
    const std::vector<std::string>& files = texture_files.paths;
    if (files.empty()) return;
    // The embedded pictures the materials show took their part of the budget first, each once.
    std::vector<bool> counted(parts.pictures.Size());
    std::uint64_t spent = 0;
    for (std::size_t material = 0; material < parts.materials.size(); ++material) {
        for (const std::uint32_t picture : parts.PicturesOf(material).slots) {
            if (picture == MaterialPictures::NONE || counted[picture]) continue;
            counted[picture] = true;
            spent += parts.pictures.ViewOf(picture).PixelCount() * 4;
        }
    }
    const std::vector<zolt::worker::PictureOutcome> outcomes = zolt::worker::DecodePicturesInWorker(
        files, budget - std::min(spent, budget), [&](std::size_t file, pictures::OpenFor purpose, std::string& refused) {
            return zolt::worker::OpenTextureFile(model, texture_files.from_folder[file], files[file], purpose, refused);
        });
    // The model's reader chose the names: what they cost the log is bounded as its own log is.
    LogBudget said;
    bool dropped_error = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const zolt::worker::PictureOutcome& outcome = outcomes[i];
        if (outcome.picture != nullptr) continue;
        const bool error = !outcome.past_budget && !outcome.not_a_picture_file;
        const std::string what = "Texture file '" + Printable(files[i]) + "' named by the model";
        const std::string message = outcome.past_budget        ? PastBudget(what, outcome.width, outcome.height, budget)
                                    : outcome.not_a_picture_file ? what + " is not used: it " + outcome.reason + "."
                                                                 : what + " can not be loaded. It " + outcome.reason + ".";
        if (!said.Take(message.size())) {
            dropped_error = dropped_error || error;
            continue;
        }
        ulog::Dispatch(error ? ulog::Type::Error : ulog::Type::Warning, ulog::DEFAULT_CATEGORY, message, CALLER);
    }
    if (const std::uint64_t dropped = said.Dropped(); dropped > 0) {
        ulog::Dispatch(dropped_error ? ulog::Type::Error : ulog::Type::Warning, ulog::DEFAULT_CATEGORY,
                       "The model names " + std::to_string(dropped) +
                           (dropped == 1 ? " more texture file that is not used" : " more texture files that are not used") +
                           "; what is wrong with each is not logged.",
                       CALLER);
    }
    // Each material names the file by its path, beside the picture drawn in its place; or not at all. A
    // file's picture is held once, at its first slot, for every slot that names the file.
    std::vector<std::uint32_t> held(files.size(), MaterialPictures::NONE);
    parts.material_pictures.resize(parts.materials.size());
    auto slot_file = texture_files.of_slots.begin();
    for (std::size_t material = 0; material < parts.materials.size(); ++material) {
        for (zolt::MaterialTextures slot : TEXTURE_SLOTS) {
            if (NamedTextureFile(parts, material, slot).empty()) continue;
            const std::size_t file = *slot_file++;
            const std::shared_ptr<const zolt::Image>& picture = outcomes[file].picture;
            parts.materials[material].SetTextureFile(slot, picture != nullptr ? files[file] : std::string());
            if (picture == nullptr) continue;
            if (held[file] == MaterialPictures::NONE) held[file] = parts.pictures.AddApart(picture);
            parts.material_pictures[material][slot] = held[file];
        }
    }
}

}  // namespace zolt::worker
