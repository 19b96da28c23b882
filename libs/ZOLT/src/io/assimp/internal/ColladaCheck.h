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
// Assimp an aiNode (over a kilobyte), and instances of instances multiply.
constexpr std::uint64_t MAX_COLLADA_INSTANCED_NODES = 100000;

// Deepest the scene may become through <instance_node>: Assimp builds and walks its node tree with
// recursion. A chain of 5,000 instanced nodes still loads; 1,024 leaves that stack room to the reading of a
// worker thread and to every later walk of the tree.
constexpr std::uint64_t MAX_COLLADA_NODE_DEPTH = 1024;

// Most node visits and channel matches Assimp may spend looking things up in the node tree: every instance
// not found in the library, every bone and, once per animation, every scene node is searched for through
// the tree, and every node found is matched against every channel of the animation. Measured here: 20,000
// animated nodes with one channel cost 2 s (2 x 10^8 visits); 10,000 nodes with a channel each, combined
// into one animation, 7 s (5.5 x 10^8). About 10 s at most.
constexpr std::uint64_t MAX_COLLADA_SEARCH_WORK = 600000000;

// Most key reads Assimp may make turning channels into keys: for every key time of a node it scans each of
// the node's channels from the first key, so a node's keys cost their count squared. Measured here: one
// channel of 40,000 keys (1.6 x 10^9) takes 2.5 s; a capture of 100 joints x 7,700 frames stays below.
constexpr std::uint64_t MAX_COLLADA_KEY_WORK = 6000000000;

// Most corners of mesh copies Assimp may make beyond the first copy of each submesh: a mesh instanced
// with another material is copied whole. Measured here: 400 copies of 20,000 triangles (2.4 x 10^7
// corners) take 7 s and 660 MB.
constexpr std::uint64_t MAX_COLLADA_COPIED_CORNERS = 20000000;

// Most in-between keys Assimp may add to rotation channels whose angle jumps by 180 degrees or more
// between two keys (one key per 90 degrees of the jump).
constexpr double MAX_COLLADA_ANGLE_SUBSAMPLES = 100000;

// The reason a COLLADA file must not reach Assimp, or empty when it may.
std::string CheckCollada(const zolt::io::MappedFile& file);

}  // namespace ai_utils
