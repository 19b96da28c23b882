#pragma once
// The check that runs before Assimp reads a COLLADA file: the XML is parsed as Assimp's reader parses it
// and walked for what that reader would mishandle. Used by zolt::AssimpImporter.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ai_utils {

class MappedFile;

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

// Most in-between keys Assimp may add to rotation channels whose angle jumps by 180 degrees or more
// between two keys (one key per 90 degrees of the jump).
constexpr double MAX_COLLADA_ANGLE_SUBSAMPLES = 100000;

// The reason a COLLADA file must not reach Assimp, or empty when it may.
std::string CheckCollada(const MappedFile& file);

}  // namespace ai_utils
