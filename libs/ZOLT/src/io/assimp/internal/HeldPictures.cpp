/*
 * Keeps pictures in a table and makes images of the small ones on demand. AddApart stores a
 * finished image, while AddShared reserves pixels in pixels_ for the caller to fill. Build returns
 * the stored image or makes one through made_, and Dress uses it to fill a material's slots.
 */
#include "ZOLT/src/io/assimp/internal/HeldPictures.h"

#include <utility>

#include "ZOLT/src/Image.h"

namespace ai_utils {

// For a small picture the pixel pointer leads into pixels_, so it lasts only until AddShared grows
// that array.
PictureView HeldPictures::ViewOf(std::size_t index) const
{
    const Entry& entry = entries_[index];
    const zolt::Color4b* pixels = entry.apart ? apart_[entry.first]->GetPixels() : pixels_.data() + entry.first;
    return {entry.width, entry.height, entry.channels, pixels};
}

std::shared_ptr<zolt::Image> HeldPictures::MakeImage(const PictureView& picture)
{
    auto image = std::make_shared<zolt::Image>();
    image->width_ = picture.width;
    image->height_ = picture.height;
    image->channel_count_ = picture.channels;
    image->pixels_.assign(picture.pixels, picture.pixels + picture.PixelCount());
    return image;
}

std::shared_ptr<const zolt::Image> HeldPictures::Build(std::uint32_t index) const
{
    if (index == MaterialPictures::NONE) return nullptr;
    const Entry& entry = entries_[index];
    if (entry.apart) return apart_[entry.first];
    return made_.Get(index, entries_.size(), [&](std::shared_ptr<const zolt::Image>& making) {
        making = MakeImage(ViewOf(index));
    });
}

// A slot's position in the array is the number of its MaterialTextures value, hence the cast.
void HeldPictures::Dress(zolt::MaterialModel& material, const MaterialPictures& pictures) const
{
    for (std::size_t slot = 0; slot < pictures.slots.size(); ++slot) {
        if (pictures.slots[slot] == MaterialPictures::NONE) continue;
        material.SetEmbeddedTexture(static_cast<zolt::MaterialTextures>(slot), Build(pictures.slots[slot]));
    }
}

std::uint32_t HeldPictures::NewEntry(const Entry& entry)
{
    entries_.push_back(entry);
    return static_cast<std::uint32_t>(entries_.size() - 1);
}

// `picture` must not be null: its sides are read here, before the pointer is moved into apart_.
std::uint32_t HeldPictures::AddApart(std::shared_ptr<const zolt::Image> picture)
{
    Entry entry;
    entry.first = apart_.size();
    entry.width = picture->GetWidth();
    entry.height = picture->GetHeight();
    entry.channels = static_cast<std::uint8_t>(picture->GetChannelCount());
    entry.apart = true;
    apart_.push_back(std::move(picture));
    return NewEntry(entry);
}

// Returns the pixels' room, not the place; that is Size() - 1 right after the call. The pointer is
// taken after the resize, which may have moved the array.
zolt::Color4b* HeldPictures::AddShared(const PictureView& sides)
{
    Entry entry;
    entry.first = pixels_.size();
    entry.width = sides.width;
    entry.height = sides.height;
    entry.channels = sides.channels;
    pixels_.resize(pixels_.size() + sides.PixelCount());
    NewEntry(entry);
    return pixels_.data() + entry.first;
}

std::uint64_t HeldPictures::HeldBytes() const
{
    return entries_.capacity() * sizeof(Entry) + pixels_.capacity() * sizeof(zolt::Color4b) +
           apart_.capacity() * sizeof(std::shared_ptr<const zolt::Image>);
}

}  // namespace ai_utils
