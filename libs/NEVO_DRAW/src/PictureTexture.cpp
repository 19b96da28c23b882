#include "NEVO_DRAW/src/PictureTexture.h"

#include "QOR/Texture2D.h"
#include "ZOLT/src/Image.h"

namespace nevo::draw {

std::shared_ptr<qor::Texture2D> UploadPicture(const zolt::Image& picture, bool generateMipmaps, const std::string& name)
{
    if (picture.GetWidth() == 0 || picture.GetHeight() == 0) return nullptr;
    return qor::Texture2D::CreateFromPicture(picture.GetWidth(), picture.GetHeight(), 4, ToTextureRows(picture).data(),
                                             generateMipmaps, name);
}

std::shared_ptr<qor::Texture2D> LoadPictureTexture(const std::string& path, bool generateMipmaps)
{
    zolt::Image picture;
    picture.LoadFromFile(path);
    return UploadPicture(picture, generateMipmaps, path);
}

std::vector<std::uint8_t> ToTextureRows(const zolt::Image& picture)
{
    const std::size_t width = picture.GetWidth();
    const std::size_t height = picture.GetHeight();
    const int channels = picture.GetChannelCount();
    std::vector<std::uint8_t> rows(width * height * 4);
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = rows.data() + (height - 1 - y) * width * 4;
        for (std::size_t x = 0; x < width; ++x) {
            const zolt::Color4b pixel = picture.GetPixel(static_cast<int>(x), static_cast<int>(y));
            // Bytes past the picture's own channels are not part of it (a decoded three-channel picture
            // leaves alpha at 0).
            const bool grey = channels <= 2;
            std::uint8_t* target = row + x * 4;
            target[0] = pixel.r;
            target[1] = grey ? pixel.r : pixel.g;
            target[2] = grey ? pixel.r : pixel.b;
            target[3] = channels == 2 ? pixel.g : channels == 4 ? pixel.a : 255;
        }
    }
    return rows;
}

}  // namespace nevo::draw
