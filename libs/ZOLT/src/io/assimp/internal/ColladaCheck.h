#pragma once
// The check that runs before Assimp reads a COLLADA file: the XML is parsed as Assimp's reader parses it
// and walked for what that reader would mishandle. Used by zolt::AssimpImporter.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zolt::io {
class MappedFile;
}  // namespace zolt::io

namespace ai_utils {

// Deepest element nesting a file may have. Assimp reads nodes, animations and every element below a
// mesh, source or effect with recursion, a few hundred stack bytes per level; about 8,000 levels overflow
// an 8 MB stack. Exporters' files stay below a hundred (the deepest of Assimp's samples, a long bone
// chain, has 70), so 512 leaves room for deep skeletons and keeps the recursion near 1 MB.
constexpr std::size_t MAX_COLLADA_NESTING = 512;

// Most elements an element may lie inside of those whose reading Assimp does by walking everything below
// them (meshes, sources, accessors, primitives, controllers, effect parts...): each such walk visits it
// again. Real files have three or four (a param in an accessor in a source in a mesh); chains of them
// make the reading quadratic in the file's size.
constexpr std::size_t MAX_COLLADA_NESTED_WALKS = 8;

// Most scene nodes that <instance_node> may add beyond the nodes written in the file: each copy costs
// Assimp an aiNode (over a kilobyte), and instances of instances multiply. Measured here (a machine shared
// by four builds): 2 million nodes (a mesh instanced 2^20 times through a chain of doubling instances)
// took Assimp 36 s and 1.2 GB; half of that leaves time and memory to the conversion of every copied mesh.
constexpr std::uint64_t MAX_COLLADA_INSTANCED_NODES = 1000000;

// Deepest the scene may become through <instance_node>: Assimp builds and walks its node tree with
// recursion. A chain of 5,000 instanced nodes still loads; 1,024 leaves that stack room to the reading of a
// worker thread and to every later walk of the tree.
constexpr std::uint64_t MAX_COLLADA_NODE_DEPTH = 1024;

// Most node visits and channel matches Assimp may spend looking things up in the node tree: every instance
// not found in the library, every bone and, once per animation, every scene node is searched for through
// the tree, and every node found is matched against every channel of the animation. A visit costs more as
// the tree outgrows the caches. Measured here (a machine shared by four builds): an animated node beside
// 38,000 nodes without ids (1.4 x 10^9 visits) took Assimp 37 s, beside 60,000 (3.6 x 10^9) 145 s. The
// reading runs in the worker with the host's progress showing: about a minute at most.
constexpr std::uint64_t MAX_COLLADA_SEARCH_WORK = 1500000000;

// Most key reads Assimp may make turning channels into keys: for every copy of a node it steps through the
// key times of all the node's channels, each time once, and at every step scans each channel from its first
// key, so a node costs its distinct key times times its channels' keys. Measured here (a machine shared by
// eight builds, load 16): 8 joints x 40,000 frames of rotateX/Y/Z keys on shared times (3.8 x 10^10 reads)
// took Assimp 82 s, of matrix keys (1.3 x 10^10) 26 s, 2.1 ns a read; on a quieter machine 1.25 ns. A take of
// 8 joints x 40,000 frames of split rotations, or of 100 joints x 20,000 frames of matrices, stays below.
constexpr std::uint64_t MAX_COLLADA_KEY_WORK = 40000000000;

// Most corners of mesh copies Assimp may make beyond the first copy of each submesh: a mesh instanced
// with another material is copied whole. Measured here (shared by four builds): 2,000 copies of 10,000
// triangles (6 x 10^7 corners) took Assimp 41 s and 1.6 GB.
constexpr std::uint64_t MAX_COLLADA_COPIED_CORNERS = 60000000;

// Most animation names and channels Assimp may copy into animation clips: each <instance_animation> of a
// clip library makes a clip of all named before it, so their copies grow with the square of their count and
// take memory as well as time. Measured here (a machine shared by four builds): 4,000 of them (1.6 x 10^7
// copies) took Assimp 77 s and 1.7 GB, 10,000 over 10 GB; about a minute at most.
constexpr std::uint64_t MAX_COLLADA_CLIP_COPIES = 12000000;

// Most in-between keys Assimp may add to rotation channels whose angle jumps by 180 degrees or more
// between two keys (one key per 90 degrees of the jump). Measured here (a machine shared by four builds):
// 10^7 of them took Assimp 14 s and 1.2 GB, and the import may keep each as a key of an action.
constexpr double MAX_COLLADA_ANGLE_SUBSAMPLES = 10000000;

// The reason a COLLADA file must not reach Assimp, or empty when it may.
std::string CheckCollada(const zolt::io::MappedFile& file);

}  // namespace ai_utils
