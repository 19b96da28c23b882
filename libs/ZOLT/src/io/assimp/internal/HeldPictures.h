#pragma once
// The pictures one import's materials show, held as a table: a fixed-size entry per picture, the pixels of
// small pictures in one shared array, while a large picture keeps its own image. Kept in
// ai_utils::ImportedParts, whose materials name the pictures by their place (MaterialPictures); a small
// picture becomes an image only when a material naming it is first handed out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZOLT/src/Color.h"
#include "ZOLT/src/MaterialModel.h"
#include "ZOLT/src/io/assimp/internal/MadeWhenHandedOut.h"

namespace zolt {
class Image;
}

namespace ai_utils {

// A held picture: its sides, channels and pixels (four bytes each, row by row, whatever the channels).
struct PictureView {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t channels = 0;
    const zolt::Color4b* pixels = nullptr;

    std::uint64_t PixelCount() const { return std::uint64_t{width} * height; }
};

// The pictures of one material's texture slots by their place in HeldPictures; NONE where a slot shows none.
struct MaterialPictures {
    static constexpr std::uint32_t NONE = 0xFFFFFFFFu;
    std::array<std::uint32_t, 3> slots = {NONE, NONE, NONE};

    std::uint32_t& operator[](zolt::MaterialTextures slot) { return slots[static_cast<std::size_t>(slot)]; }
    std::uint32_t operator[](zolt::MaterialTextures slot) const { return slots[static_cast<std::size_t>(slot)]; }
};

class HeldPictures {
public:
    // Copies share the images made so far, as copies of a material do.

    // A picture whose pixels take more than this keeps an image of its own, handed out as it was made.
    static constexpr std::uint64_t SHARED_PIXEL_BYTES = 4096;
    static constexpr bool KeptApart(std::uint64_t pixel_count) { return pixel_count * sizeof(zolt::Color4b) > SHARED_PIXEL_BYTES; }

    std::size_t Size() const { return entries_.size(); }
    PictureView ViewOf(std::size_t index) const;
    // The picture as handed out, which every hand-out shares (a small one's made at its first); null for
    // MaterialPictures::NONE. Safe from several threads.
    std::shared_ptr<const zolt::Image> Build(std::uint32_t index) const;
    // An image of the picture's sides, channels and pixels.
    static std::shared_ptr<zolt::Image> MakeImage(const PictureView& picture);
    // Gives the material the pictures its slots show (slots without one are left as they are).
    void Dress(zolt::MaterialModel& material, const MaterialPictures& pictures) const;

    // Adds a picture whose image is kept as it is; its place.
    std::uint32_t AddApart(std::shared_ptr<const zolt::Image> picture);
    // Adds a small picture (not KeptApart) of the view's sides and channels to the shared array, where the
    // caller then puts its pixels: their room, valid until the next picture is added.
    zolt::Color4b* AddShared(const PictureView& sides);
    // The memory the table itself takes (its lists' room), not a large picture's image.
    std::uint64_t HeldBytes() const;

private:
    struct Entry {
        // A small picture's first pixel in pixels_; a large one's place in apart_.
        std::uint64_t first = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        std::uint8_t channels = 0;
        bool apart = false;
    };

    std::uint32_t NewEntry(const Entry& entry);

    std::vector<Entry> entries_;
    std::vector<zolt::Color4b> pixels_;
    std::vector<std::shared_ptr<const zolt::Image>> apart_;
    // Small pictures' images by their place, made as they are first handed out.
    MadeWhenHandedOut<std::shared_ptr<const zolt::Image>> made_;
};

}  // namespace ai_utils
