/*
 * Stores a part's surface colours by value and its texture file names and embedded pictures in a
 * separate block behind a shared pointer. The block is created at the first texture write, and
 * readers treat its absence as no texture. Writers go through OwnTextures, which copies a block
 * that has other holders, so a change here does not show through them.
 */
#include "ZOLT/src/MaterialModel.h"

#include <utility>

#include "Utils/Log.h"
#include "ZOLT/src/Image.h"

namespace zolt {

namespace {

// Whether the slot names an element of a three-slot array; logs the failure otherwise. The caller's
// name stays a plain text until a failure needs it: every lookup of a part's material passes here.
template <typename Slot>
bool IsSlot(const Slot& slot, const char* kind, const char* caller)
{
    const auto index = static_cast<std::size_t>(slot);
    if (index < 3) {
        return true;
    }
    ulog::Fail(std::string(kind) + " slot " + std::to_string(index) + " does not exist.", caller);
    return false;
}

} // namespace

Color4b MaterialModel::GetMaterialColor(const MaterialColors& slot) const
{
    return material_.GetColor(slot);
}

void MaterialModel::SetMaterialColor(const MaterialColors& slot, const Color4b& color)
{
    if (IsSlot(slot, "Material colour", "zolt::MaterialModel::SetMaterialColor")) {
        // Writes the array directly, past the check in Material::GetColor, so the slot has to be
        // tested first.
        material_.colors[static_cast<std::size_t>(slot)] = color;
    }
}

void MaterialModel::SetMaterialColors(const Color4b& color)
{
    material_.SetAllColors(color);
}

std::uint32_t MaterialModel::GetMaterialShininess() const
{
    return material_.shininess;
}

void MaterialModel::SetMaterialShininess(std::uint32_t shininess)
{
    material_.shininess = shininess;
}

std::string MaterialModel::GetTextureFile(const MaterialTextures& slot) const
{
    if (!IsSlot(slot, "Texture", "zolt::MaterialModel::GetTextureFile")) {
        return std::string();
    }
    // Without a block the answer is an empty name; reading does not allocate one.
    return textures_ ? textures_->files[static_cast<std::size_t>(slot)] : std::string();
}

void MaterialModel::SetTextureFile(const MaterialTextures& slot, const std::string& file)
{
    if (IsSlot(slot, "Texture", "zolt::MaterialModel::SetTextureFile")) {
        OwnTextures().files[static_cast<std::size_t>(slot)] = file;
    }
}

std::shared_ptr<const Image> MaterialModel::GetEmbeddedTexture(const MaterialTextures& slot) const
{
    if (!IsSlot(slot, "Texture", "zolt::MaterialModel::GetEmbeddedTexture")) {
        return nullptr;
    }
    // The caller shares ownership, so the picture outlives a later replacement in this slot.
    return textures_ ? textures_->embedded[static_cast<std::size_t>(slot)] : nullptr;
}

void MaterialModel::SetEmbeddedTexture(const MaterialTextures& slot, std::shared_ptr<const Image> picture)
{
    if (IsSlot(slot, "Texture", "zolt::MaterialModel::SetEmbeddedTexture")) {
        OwnTextures().embedded[static_cast<std::size_t>(slot)] = std::move(picture);
    }
}

// Copy on write: with a use count of 1 the block is changed in place; with 2, this model moves to
// its own copy and the other holder keeps the old one. Use the reference at once, since the block
// may become shared again later.
MaterialModel::Textures& MaterialModel::OwnTextures()
{
    if (!textures_) {
        textures_ = std::make_shared<Textures>();
    } else if (textures_.use_count() > 1) {
        textures_ = std::make_shared<Textures>(*textures_);
    }
    return *textures_;
}

} // namespace zolt
