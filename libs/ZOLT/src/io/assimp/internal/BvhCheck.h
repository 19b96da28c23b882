#pragma once
// The check that runs before Assimp reads a BVH file: one walk of the format's grammar, split into words
// as Assimp's reader splits them, that refuses what the reader would mishandle. Used by zolt::AssimpImporter.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zolt::io {
class MappedFile;
}  // namespace zolt::io

namespace ai_utils {

// Deepest nesting a BVH file may have, in nodes: the root, each joint and an End Site are one level each.
// Real skeletons stay far below it, and Assimp's reader recurses once per level.
constexpr std::size_t MAX_BVH_NESTING = 256;

// Most joints times frames a BVH motion may have. Assimp makes a key for every joint in every frame, those
// without channels too (which take no bytes of the file), and the skeleton import keeps each. Joints with
// channels are bounded by the file's size first (each value takes two bytes); this bounds what the file
// does not hold: Assimp spends about 24 bytes and a quarter of a microsecond on each (twice the limit took
// it 10 s and 800 MB on a loaded desktop). A long capture (65 joints for 5.5 minutes at 120 frames a
// second: 2.6 million) stays far below it.
constexpr std::uint64_t MAX_BVH_JOINT_FRAMES = std::uint64_t{1} << 24;

// Most nodes (ROOT, JOINT and End Site) a BVH file may have: each costs Assimp a node with its name, each
// joint a channel too, some kilobytes whatever the frames (200,000 joints with End Sites: 5 s and 700 MB).
// Real skeletons have hundreds at most.
constexpr std::uint64_t MAX_BVH_NODES = std::uint64_t{1} << 18;

// Most joints times nodes (End Sites included) of a BVH file without frames: Assimp then searches the whole
// tree for each joint's pose, taking no memory but time. Measured here (a machine shared by four builds):
// 16,384 joints took 4 s, 46,341 (2^31 steps) 37 s; about a minute at most.
constexpr std::uint64_t MAX_BVH_STILL_SEARCHES = std::uint64_t{1} << 31;

// The reason a BVH file must not reach Assimp ("line N: ..."), or empty when it may. The hierarchy must
// keep the order Assimp's reader handles: in each joint OFFSET and CHANNELS before the children (the reader
// writes late channels through a stale reference), names without braces, as many known channel names as
// CHANNELS declares, at most MAX_BVH_NESTING levels. The frame count is read as Assimp reads it (sign,
// fraction, exponent, nan and inf); it must not be nan or -1 and below (Assimp wraps those to a
// machine-dependent count). The frames times the channel values of all joints (at least one) must fit the
// file's size, each value taking at least two bytes of text ("0 "), since Assimp reserves room for every
// declared value before reading one; the frames times the joints (ROOT and JOINT, with or without
// channels) must stay within MAX_BVH_JOINT_FRAMES, and without frames the joints times the nodes within
// MAX_BVH_STILL_SEARCHES; at most MAX_BVH_NODES nodes; and every declared value must follow.
std::string CheckBvh(const zolt::io::MappedFile& file);

}  // namespace ai_utils
