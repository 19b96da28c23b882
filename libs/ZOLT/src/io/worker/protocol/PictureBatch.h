#pragma once
// What a picture-decoding request says beside its open files: the name of each picture (its path, which
// tells a TGA picture by its extension), the bytes its file holds as the host found it (the worker looks at
// none of them again) and the budget of decoded bytes the pictures share. Written into
// the request's text by the host (zolt::worker::DecodePicturesInWorker), read back by the worker.

#include <cstdint>
#include <string>
#include <vector>

namespace zolt::worker {

struct PictureBatch {
    // No budget: every picture within the decoder's own limits is decoded.
    static constexpr std::uint64_t UNLIMITED = UINT64_MAX;

    // Bytes of RGBA pixels all pictures of the batch may take together, weighed from their headers.
    std::uint64_t budget = UNLIMITED;
    std::vector<std::string> names;
    // One for each name.
    std::vector<std::uint64_t> sizes;

    // The budget in decimal digits (wire::WriteDecimal), then each picture's size in decimal digits and its
    // name, every part ended by a NUL (no path holds one).
    std::string ToText() const;
    // Empty when the text reads; otherwise what is wrong with it.
    std::string FromText(const std::string& text);
};

}  // namespace zolt::worker
