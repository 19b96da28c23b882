#pragma once
// Picture files read for the data objects, decoded where a picture that breaks the decoder cannot harm this
// process. Used by zolt::Image::LoadFromFile; a model's textures are decoded by its import.

#include <memory>
#include <string>

namespace zolt {
class Image;
}

namespace zolt::io {

// The picture the file holds, or null with `reason` saying why not, as the end of a sentence naming the
// file ("is truncated", "cannot be opened: ...").
std::shared_ptr<Image> DecodePictureFile(const std::string& path, std::string& reason);

}  // namespace zolt::io
