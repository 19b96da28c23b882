#pragma once
// What the import record and the picture answer hold, byte by byte: a reader worker writes them to its pipe
// and its host reads them back (the host side's ImportRecord.h and PictureRecord.h).

#include <cstdint>
#include <limits>

// Layout, in the byte order of the machine (worker and host are one build on one machine):
//   "ZOLTREC" u8 version, then items, each a u8 tag and its body, up to the end tag.
//   text:      a byte string (u32 length, bytes; WireCodec.h).
//   picture:   u16 width, u16 height, u8 channels, width * height RGBA bytes.
//   material:  3 x RGBA (ambient, diffuse, specular), u32 shininess, 3 x (text file, u32 picture or
//              NO_INDEX) for the diffuse, normal-map and displacement slots; pictures come before.
//   cloud:     u32 points, u8 properties, per property text key and u8 data type; the arrays follow in
//              that order, positions first.
//   mesh:      text name, u32 material index, cloud, u64 faces, 3 x u32 per face.
//   point cloud: text name, u32 material index, cloud.
//   skeleton:  text name, root (vec3 position, quat rotation, vec3 scale, mat4 matrix), u32 bones, per
//              bone text name, u32 parent id or NO_INDEX, position, rotation, scale, f32 length, u8 radii
//              present (bit 0 head, bit 1 tail), f32 per radius present.
//   action:    text name, text skeleton name, f32 frame rate, root rotation and position tracks, u32
//              channels, per channel text bone name, rotation, position, scale and length tracks.
//   track:     u64 keys, each the value then the f32 time.
// The picture worker's answer for one picture is the picture alone, in its own channels as decoded:
//   u16 width, u16 height, u8 channels, width * height * channels bytes.

namespace zolt::worker::record {

constexpr char MAGIC[7] = {'Z', 'O', 'L', 'T', 'R', 'E', 'C'};
constexpr std::uint8_t VERSION = 1;
constexpr std::uint32_t NO_INDEX = std::numeric_limits<std::uint32_t>::max();
// The import makes four properties at most.
constexpr std::uint8_t MAX_PROPERTIES = 8;

enum class Tag : std::uint8_t { End = 0, Picture = 1, Material = 2, Mesh = 3, PointCloud = 4, Skeleton = 5, Action = 6 };

}  // namespace zolt::worker::record

namespace zolt::worker {

// The bytes of a picture answer of these sides and channels.
inline std::uint64_t PictureRecordSize(std::uint64_t width, std::uint64_t height, std::uint64_t channels)
{
    return 2 * sizeof(std::uint16_t) + sizeof(std::uint8_t) + width * height * channels;
}

}  // namespace zolt::worker
