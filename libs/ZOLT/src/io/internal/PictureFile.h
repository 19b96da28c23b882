#pragma once
// Reads a picture file whole for PictureDecoding: zolt::Image and qor's textures open picture files with
// it, so both refuse the same files (missing ones, pipes, devices, files too large to be a picture).

#include <cstdint>
#include <string>
#include <vector>

#include "ZOLT/src/detail/DefaultInitAllocator.h"

namespace zolt::pictures {

// A picture file's bytes, read into room that is not filled with zeros first.
using PictureBytes = std::vector<std::uint8_t, internal::DefaultInitAllocator<std::uint8_t>>;

// The most bytes a picture file may hold: more than any picture within the pixel limit takes, even
// stored uncompressed.
constexpr std::uint64_t MAX_FILE_BYTES = std::uint64_t(1) << 30;

// The file's bytes. On failure, empty, with `reason` saying why ("cannot be opened: ...").
PictureBytes ReadPictureFile(const std::string& path, std::string& reason);
// The same for a file already open (the picture worker gets its files open): refused the same way.
// The descriptor stays the caller's.
PictureBytes ReadPictureDescriptor(int descriptor, std::string& reason);

}  // namespace zolt::pictures
