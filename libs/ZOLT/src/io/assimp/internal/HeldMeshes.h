#pragma once
// The meshes one import made, held as a table: a fixed-size entry per mesh, the names in one store and the
// arrays of small meshes in one shared array, while a large mesh keeps its own points and faces. Kept in
// ai_utils::ImportedParts; a small mesh gets points and faces of its own only when first handed out.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/assimp/internal/MadeWhenHandedOut.h"

namespace ai_utils {

// A point property as a mesh gives it, positions first.
struct MeshProperty {
    std::string key;
    zolt::DataType type = zolt::DataType::Vec3;
};

// A point property's array in a held mesh: `data` holds vertices times its type's size bytes.
struct MeshArray {
    std::string_view key;
    zolt::DataType type = zolt::DataType::Vec3;
    const void* data = nullptr;
};

class HeldMeshes {
public:
    // Copies share the meshes' points and faces made so far, as copies of a mesh do.

    // A mesh whose arrays (point properties and faces) take more than this keeps objects of its own, so
    // that a large mesh is handed out shared, without a copy, as the import made it.
    static constexpr std::uint64_t SHARED_ARRAY_BYTES = 4096;
    static bool KeptApart(std::uint64_t array_bytes) { return array_bytes > SHARED_ARRAY_BYTES; }

    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    std::string_view NameOf(std::size_t index) const;
    std::vector<std::string> Names() const;
    // Into ImportedParts::materials; one the file does not back gives the default material.
    std::uint32_t MaterialIndexOf(std::size_t index) const { return entries_[index].material_index; }
    std::uint32_t VertexCountOf(std::size_t index) const { return entries_[index].vertices; }
    std::uint32_t FaceCountOf(std::size_t index) const { return entries_[index].faces; }
    // The mesh's point properties in order, into `arrays` (emptied first).
    void ArraysOf(std::size_t index, std::vector<MeshArray>& arrays) const;
    const glm::uvec3* FacesOf(std::size_t index) const;

    // The mesh as handed out, without its material: its points and faces, which every hand-out shares (a
    // small mesh's made at its first, each array as large as its contents). Safe from several threads.
    zolt::Mesh Build(std::size_t index) const;
    // A copy of the mesh's points, as its hand-outs share them.
    zolt::PointCloud BuildPoints(std::size_t index) const;
    // Points of `vertices` whose properties' arrays lie one after the other at `arrays`.
    static zolt::PointCloud MakePoints(std::uint32_t vertices, const std::vector<MeshProperty>& properties,
                                       const void* arrays);

    // Adds a mesh an import made, small or large by its arrays (KeptApart).
    void Add(std::string_view name, std::uint32_t material_index, zolt::Mesh mesh);
    // Adds a mesh whose own objects are kept (a missing part is taken as an empty one).
    void AddApart(std::string_view name, std::uint32_t material_index, zolt::Mesh mesh);
    // Adds a small mesh, copied into the shared arrays: its properties' arrays lie one after the other at
    // `arrays`, in properties' order (positions first, each of whole 4-byte words).
    void AddShared(std::string_view name, std::uint32_t material_index, std::uint32_t vertices,
                   const std::vector<MeshProperty>& properties, const void* arrays, const glm::uvec3* faces,
                   std::uint32_t face_count);
    void Reserve(std::size_t count) { entries_.reserve(count); }
    // The memory the table itself takes (its lists' room), not a large mesh's objects.
    std::uint64_t HeldBytes() const;

private:
    // A mesh in a fixed-size entry: its name in names_, its properties in properties_.
    struct Entry {
        std::uint64_t name_offset = 0;
        // A small mesh's first word in words_ (its arrays, then its faces); a large one's place in apart_.
        std::uint64_t arrays = 0;
        std::uint64_t first_property = 0;
        std::uint32_t name_size = 0;
        std::uint32_t material_index = 0;
        std::uint32_t vertices = 0;
        std::uint32_t faces = 0;
        std::uint8_t property_count = 0;
        bool apart = false;
    };
    struct HeldProperty {
        std::uint64_t key_offset = 0;
        std::uint32_t key_size = 0;
        zolt::DataType type = zolt::DataType::Vec3;
    };

    // A small mesh's points and faces, once handed out.
    struct Made {
        std::shared_ptr<zolt::PointCloud> points;
        std::shared_ptr<zolt::Triangulation> triangulation;

        explicit operator bool() const { return points != nullptr; }
    };

    Entry& NewEntry(std::string_view name, std::uint32_t material_index);
    // The small mesh's points from the shared arrays.
    zolt::PointCloud PointsFromArrays(const Entry& entry) const;
    std::string_view KeyOf(const HeldProperty& property) const;
    // Where the given properties lie in properties_: those of the mesh before when they are the same.
    std::uint64_t PropertiesLike(const std::vector<MeshProperty>& properties);

    std::vector<Entry> entries_;
    std::vector<HeldProperty> properties_;
    // Every mesh's name and every property's key, one after the other.
    std::string names_;
    std::vector<std::uint32_t> words_;
    std::vector<zolt::Mesh> apart_;
    // Small meshes' parts by their place, made as they are first handed out.
    MadeWhenHandedOut<Made> made_;
    // The properties the last small mesh was given.
    std::uint64_t last_first_property_ = 0;
    std::uint8_t last_property_count_ = 0;
};

}  // namespace ai_utils
