/*
 * Stores meshes in a compact table and turns them back into mesh objects on request. Add weighs a
 * mesh and passes it to AddApart, which keeps its objects in apart_, or to AddShared, which copies
 * its arrays and then its faces into words_. An entry's `arrays` is an index into one store or the
 * other, so readers test `apart` before using it. Build makes a small mesh's objects through
 * made_, and BuildPoints looks there before falling back to words_. Views and pointers into names_
 * and words_ last until the next addition, which may move that storage.
 */
#include "ZOLT/src/io/assimp/internal/HeldMeshes.h"

#include <cstring>
#include <memory>
#include <utility>

namespace ai_utils {

namespace {

constexpr std::size_t WORD = sizeof(std::uint32_t);

// Multiplies in 64 bits before dividing, so a large vertex count does not wrap: 10 vertices of a
// 12-byte type give 120 bytes, or 30 words. The division is exact for types made of whole words,
// which is why Add keeps Raw properties out of the shared array.
std::uint64_t ArrayWords(std::uint32_t vertices, zolt::DataType type)
{
    return std::uint64_t{vertices} * zolt::GetDataTypeSize(type) / WORD;
}

}  // namespace

std::string_view HeldMeshes::NameOf(std::size_t index) const
{
    const Entry& entry = entries_[index];
    return std::string_view(names_).substr(entry.name_offset, entry.name_size);
}

std::vector<std::string> HeldMeshes::Names() const
{
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) names.emplace_back(NameOf(i));
    return names;
}

std::string_view HeldMeshes::KeyOf(const HeldProperty& property) const
{
    return std::string_view(names_).substr(property.key_offset, property.key_size);
}

// The keys and pointers refer to the table's own storage and are not copies. For a small mesh they
// show the arrays as they were added, without changes made later through a handed-out mesh.
void HeldMeshes::ArraysOf(std::size_t index, std::vector<MeshArray>& arrays) const
{
    arrays.clear();
    const Entry& entry = entries_[index];
    if (entry.apart) {
        for (const zolt::PointCloudProperty& property : apart_[entry.arrays].points->GetProperties()) {
            arrays.push_back({property.key, property.data_type, property.data});
        }
        return;
    }
    const std::uint32_t* word = words_.data() + entry.arrays;
    for (std::uint64_t i = 0; i < entry.property_count; ++i) {
        const HeldProperty& property = properties_[entry.first_property + i];
        arrays.push_back({KeyOf(property), property.type, word});
        // Arrays carry no offsets of their own, so each start is found by stepping over the ones
        // before it, in the order AddShared laid them down.
        word += ArrayWords(entry.vertices, property.type);
    }
}

const glm::uvec3* HeldMeshes::FacesOf(std::size_t index) const
{
    const Entry& entry = entries_[index];
    if (entry.apart) return apart_[entry.arrays].triangulation->GetFaces().data();
    // The faces follow the last property array. With `arrays` at 100 and 10 vertices holding a
    // 12-byte and an 8-byte property, the faces start at word 100 + 30 + 20 = 150.
    std::uint64_t word = entry.arrays;
    for (std::uint64_t i = 0; i < entry.property_count; ++i) {
        word += ArrayWords(entry.vertices, properties_[entry.first_property + i].type);
    }
    // Three words a face, laid out as a face is.
    static_assert(sizeof(glm::uvec3) == 3 * WORD && alignof(glm::uvec3) <= alignof(std::uint32_t));
    return reinterpret_cast<const glm::uvec3*>(words_.data() + word);
}

// The first property must be the positions: its key and type are not read, because its bytes go
// into the property the resized cloud already has. Later ones are added in the given order, each
// taking vertices times its element size from `arrays`.
zolt::PointCloud HeldMeshes::MakePoints(std::uint32_t vertices, const std::vector<MeshProperty>& properties,
                                        const void* arrays)
{
    zolt::PointCloud cloud;
    cloud.Resize(vertices);
    const auto* bytes = static_cast<const unsigned char*>(arrays);
    for (std::size_t i = 0; i < properties.size(); ++i) {
        // The cloud starts with its positions.
        const zolt::PointCloudProperty& property =
            i == 0 ? cloud.GetProperties()[0] : cloud.AddProperty(properties[i].key, properties[i].type);
        const std::size_t size = std::size_t{vertices} * property.element_size;
        // With no vertices there is nothing to copy, and either pointer may be null, which memcpy
        // does not allow even for zero bytes.
        if (size > 0) std::memcpy(property.data, bytes, size);
        bytes += size;
    }
    return cloud;
}

zolt::PointCloud HeldMeshes::BuildPoints(std::size_t index) const
{
    const Entry& entry = entries_[index];
    if (entry.apart) return *apart_[entry.arrays].points;
    // Points a caller may have changed through a hand-out.
    if (const Made made = made_.Find(index)) return *made.points;
    // Not handed out yet, so the copy comes straight from the shared arrays and nothing is stored
    // in made_.
    return PointsFromArrays(entry);
}

zolt::PointCloud HeldMeshes::PointsFromArrays(const Entry& entry) const
{
    std::vector<MeshProperty> properties;
    properties.reserve(entry.property_count);
    for (std::uint64_t i = 0; i < entry.property_count; ++i) {
        const HeldProperty& property = properties_[entry.first_property + i];
        properties.push_back({std::string(KeyOf(property)), property.type});
    }
    return MakePoints(entry.vertices, properties, words_.data() + entry.arrays);
}

zolt::Mesh HeldMeshes::Build(std::size_t index) const
{
    const Entry& entry = entries_[index];
    // Copying the mesh copies its shared pointers, so the caller gets the same points and faces
    // that the table keeps.
    if (entry.apart) return apart_[entry.arrays];
    // Points and faces are made in the same step, since Made counts as present by its points
    // alone.
    const Made made = made_.Get(index, entries_.size(), [&](Made& making) {
        making.points = std::make_shared<zolt::PointCloud>(PointsFromArrays(entry));
        making.triangulation = std::make_shared<zolt::Triangulation>();
        const glm::uvec3* faces = FacesOf(index);
        making.triangulation->GetFaces().assign(faces, faces + entry.faces);
    });
    zolt::Mesh mesh;
    mesh.points = made.points;
    mesh.triangulation = made.triangulation;
    return mesh;
}

void HeldMeshes::Add(std::string_view name, std::uint32_t material_index, zolt::Mesh mesh)
{
    const zolt::PointCloud no_points;
    const zolt::PointCloud& points = mesh.points != nullptr ? *mesh.points : no_points;
    const std::uint32_t face_count = mesh.triangulation != nullptr ? mesh.triangulation->GetFaceCount() : 0;
    const auto& given = points.GetProperties();
    // The table holds typed properties (of whole words) after the positions, as a cloud starts.
    bool held_as_given = !given.empty() && given[0].key == zolt::PointCloud::POSITIONS;
    std::uint64_t point_bytes = 0;
    for (const zolt::PointCloudProperty& property : given) {
        held_as_given &= property.data_type != zolt::DataType::Raw;
        point_bytes += std::uint64_t{points.GetSize()} * property.element_size;
    }
    // Faces count towards the limit too. 100 vertices with two 12-byte properties take 2400 bytes;
    // 141 faces add 1692, and the total of 4092 is shared, while 150 faces add 1800, and 4200 goes
    // apart.
    if (!held_as_given || KeptApart(point_bytes + std::uint64_t{face_count} * sizeof(glm::uvec3))) {
        AddApart(name, material_index, std::move(mesh));
        return;
    }
    std::vector<MeshProperty> properties;
    // Gathers the separate property arrays into one run, since AddShared takes a single source
    // pointer.
    std::vector<std::uint32_t> arrays(point_bytes / WORD);
    auto* bytes = reinterpret_cast<unsigned char*>(arrays.data());
    for (const zolt::PointCloudProperty& property : given) {
        properties.push_back({property.key, property.data_type});
        const std::size_t size = std::size_t{points.GetSize()} * property.element_size;
        if (size > 0) std::memcpy(bytes, property.data, size);
        bytes += size;
    }
    const glm::uvec3* faces = face_count > 0 ? mesh.triangulation->GetFaces().data() : nullptr;
    AddShared(name, material_index, points.GetSize(), properties, arrays.data(), faces, face_count);
}

// Fills in the name and material and leaves the rest to the caller. The reference points into
// entries_, so it must be used before another entry is added.
HeldMeshes::Entry& HeldMeshes::NewEntry(std::string_view name, std::uint32_t material_index)
{
    Entry entry;
    entry.name_offset = names_.size();
    entry.name_size = static_cast<std::uint32_t>(name.size());
    entry.material_index = material_index;
    names_.append(name);
    entries_.push_back(entry);
    return entries_.back();
}

void HeldMeshes::AddApart(std::string_view name, std::uint32_t material_index, zolt::Mesh mesh)
{
    if (mesh.points == nullptr) mesh.points = std::make_shared<zolt::PointCloud>();
    if (mesh.triangulation == nullptr) mesh.triangulation = std::make_shared<zolt::Triangulation>();
    // The material is the materials' list's, given when the mesh is handed out.
    mesh.material = nullptr;
    // Both counts are read before the mesh is moved away, and are kept in the entry so that they
    // can be asked for without reaching into the mesh's objects.
    const std::uint32_t vertices = mesh.points->GetSize();
    const std::uint32_t faces = mesh.triangulation->GetFaceCount();
    apart_.push_back(std::move(mesh));
    Entry& entry = NewEntry(name, material_index);
    entry.apart = true;
    entry.arrays = apart_.size() - 1;
    entry.vertices = vertices;
    entry.faces = faces;
}

// Compares with the latest run only, which keeps adding cheap: meshes with layouts A, A, B, A
// store A, B, A, with the second mesh reusing the first run. Order matters as well as key and
// type, because it decides where each array lies in words_.
std::uint64_t HeldMeshes::PropertiesLike(const std::vector<MeshProperty>& properties)
{
    bool same = !properties_.empty() && last_property_count_ == properties.size();
    for (std::size_t i = 0; same && i < properties.size(); ++i) {
        const HeldProperty& held = properties_[last_first_property_ + i];
        same = KeyOf(held) == properties[i].key && held.type == properties[i].type;
    }
    if (same) return last_first_property_;
    const std::uint64_t first = properties_.size();
    for (const MeshProperty& property : properties) {
        HeldProperty held;
        held.key_offset = names_.size();
        held.key_size = static_cast<std::uint32_t>(property.key.size());
        held.type = property.type;
        names_.append(property.key);
        properties_.push_back(held);
    }
    last_first_property_ = first;
    last_property_count_ = static_cast<std::uint8_t>(properties.size());
    return first;
}

// `arrays` and `faces` must not point into words_, because the resize may move that storage before
// they are read. `faces` may be null when `face_count` is zero.
void HeldMeshes::AddShared(std::string_view name, std::uint32_t material_index, std::uint32_t vertices,
                           const std::vector<MeshProperty>& properties, const void* arrays, const glm::uvec3* faces,
                           std::uint32_t face_count)
{
    std::uint64_t point_words = 0;
    for (const MeshProperty& property : properties) point_words += ArrayWords(vertices, property.type);
    const std::uint64_t first_word = words_.size();
    // Room for points and faces is made at once: 4 vertices with one 12-byte property and 2 faces
    // take 12 + 6 = 18 words. The entry keeps the index of the first word rather than a pointer,
    // so it survives later growth.
    words_.resize(first_word + point_words + 3 * std::uint64_t{face_count});
    if (point_words > 0) std::memcpy(words_.data() + first_word, arrays, point_words * WORD);
    if (face_count > 0) std::memcpy(words_.data() + first_word + point_words, faces, face_count * sizeof(glm::uvec3));
    const std::uint64_t first_property = PropertiesLike(properties);
    Entry& entry = NewEntry(name, material_index);
    entry.arrays = first_word;
    entry.first_property = first_property;
    entry.property_count = static_cast<std::uint8_t>(properties.size());
    entry.vertices = vertices;
    entry.faces = face_count;
}

// Counts capacity rather than size, as spare room is memory too. Objects made for small meshes at
// hand-out are not included.
std::uint64_t HeldMeshes::HeldBytes() const
{
    return entries_.capacity() * sizeof(Entry) + properties_.capacity() * sizeof(HeldProperty) + names_.capacity() +
           words_.capacity() * WORD + apart_.capacity() * sizeof(zolt::Mesh);
}

}  // namespace ai_utils
