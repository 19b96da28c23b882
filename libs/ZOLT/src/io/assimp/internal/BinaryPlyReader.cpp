/*
 * Turns a mapped binary PLY body into an aiScene with one mesh, one material and a root node, or
 * gives null when the file falls outside what it handles. The path overload checks the file type,
 * the mapped-file overload parses the header, and both end in the overload that does the work.
 * There the header is vetted and a per-property copy plan made before anything is allocated; then
 * vertices are copied property by property and faces row by row. The big arrays are recorded in
 * the scene's ReaderArrays deleter as they are made, so an early return frees them, and that
 * deleter must be the one that destroys the scene.
 */
#include "ZOLT/src/io/assimp/internal/BinaryPlyReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include <assimp/material.h>
#include <assimp/scene.h>

#include "ZOLT/src/io/FileTypes.h"
#include "ZOLT/src/io/internal/FreshMemory.h"
#include "ZOLT/src/io/internal/MappedFile.h"
#include "ZOLT/src/io/assimp/internal/PlyHeader.h"

namespace ai_utils {

namespace {

// The first four values index the `seen` and `present` tables, so Skipped has to stay last,
// outside ATTRIBUTE_COUNT.
enum class Attribute { Position, Normal, Color, Uv, Skipped };

// Ties a property name to one float of one attribute. Several names may share a target, such as
// "red" and "r"; a file that uses both is refused by PlanVertexFields.
struct VertexSemantic {
    const char* name;
    Attribute attribute;
    unsigned int component;
};

// The vertex properties Assimp's reader gives a meaning to, and common ones it is known to skip; a file
// with any other property goes to Assimp. Absent components read as 0 (alpha as 1), as there.
constexpr VertexSemantic VERTEX_SEMANTICS[] = {
    {"x", Attribute::Position, 0},         {"y", Attribute::Position, 1},
    {"z", Attribute::Position, 2},         {"nx", Attribute::Normal, 0},
    {"ny", Attribute::Normal, 1},          {"nz", Attribute::Normal, 2},
    {"red", Attribute::Color, 0},          {"green", Attribute::Color, 1},
    {"blue", Attribute::Color, 2},         {"alpha", Attribute::Color, 3},
    {"r", Attribute::Color, 0},            {"g", Attribute::Color, 1},
    {"b", Attribute::Color, 2},            {"u", Attribute::Uv, 0},
    {"v", Attribute::Uv, 1},               {"s", Attribute::Uv, 0},
    {"t", Attribute::Uv, 1},               {"texture_u", Attribute::Uv, 0},
    {"texture_v", Attribute::Uv, 1},       {"tx", Attribute::Uv, 0},
    {"ty", Attribute::Uv, 1},              {"intensity", Attribute::Skipped, 0},
    {"quality", Attribute::Skipped, 0},    {"confidence", Attribute::Skipped, 0},
};

// The attributes that are stored, which leaves out Skipped.
constexpr unsigned int ATTRIBUTE_COUNT = 4;
// Colour is the widest attribute, with four components; the others leave the tail of their `seen`
// row false.
constexpr unsigned int MAX_COMPONENTS = 4;

// The largest count an Assimp mesh holds.
constexpr std::uint64_t MAX_COUNT = std::numeric_limits<std::int32_t>::max();

// One vertex property to copy: where it sits in a row and which float of which attribute it fills.
struct VertexField {
    // Bytes from the start of a row, counting the skipped properties before it.
    std::size_t offset = 0;
    PlyType type = PlyType::None;
    Attribute attribute = Attribute::Skipped;
    unsigned int component = 0;
};

// Copies one property of every row into every `out_stride`-th float of `out`; colour bytes become 0..1.
template <typename Value>
void CopyField(const char* rows, std::size_t row_size, std::size_t count, const VertexField& field, bool big_endian,
               float* out, std::size_t out_stride)
{
    const char* source = rows + field.offset;
    for (std::size_t i = 0; i < count; ++i, source += row_size, out += out_stride) {
        // Rows are packed without padding, so a float may follow a single byte and sit at an
        // unaligned address; the value is loaded from a byte pointer instead of through a float
        // pointer.
        const Value value = LoadPlyValue<Value>(source, big_endian);
        // TypeFits lets bytes through for colours alone, so this scaling never touches a position
        // or normal: byte 255 becomes 1.0 and 51 becomes 0.2. Colours stored as floats are copied
        // unscaled.
        if constexpr (std::is_same_v<Value, std::uint8_t>) {
            *out = static_cast<float>(value) / 255.0f;
        } else {
            *out = static_cast<float>(value);
        }
    }
}

bool TypeFits(Attribute attribute, PlyType type)
{
    // A skipped property is never read; its type matters only for its size in the row.
    if (attribute == Attribute::Skipped) return true;
    if (type == PlyType::Float32 || type == PlyType::Float64) return true;
    return attribute == Attribute::Color && type == PlyType::UInt8;
}

// The fields of the vertex element, or false when one of its properties is beyond this reader.
bool PlanVertexFields(const PlyElement& vertex, std::vector<VertexField>& fields, std::size_t& row_size,
                      bool (&present)[ATTRIBUTE_COUNT])
{
    // One flag for each component met so far, used to refuse repeats and to work out `present`.
    bool seen[ATTRIBUTE_COUNT][MAX_COMPONENTS] = {};
    row_size = 0;
    for (const PlyProperty& property : vertex.properties) {
        const auto semantic = std::find_if(std::begin(VERTEX_SEMANTICS), std::end(VERTEX_SEMANTICS),
                                           [&](const VertexSemantic& entry) { return property.name == entry.name; });
        // A list would give rows of varying length, while everything after this relies on one
        // fixed row size.
        if (property.is_list || semantic == std::end(VERTEX_SEMANTICS)) return false;
        if (!TypeFits(semantic->attribute, property.type)) return false;
        if (semantic->attribute != Attribute::Skipped) {
            bool& component_seen = seen[static_cast<int>(semantic->attribute)][semantic->component];
            // Two properties for the same component would overwrite each other in the mesh, so the
            // file is left to Assimp.
            if (component_seen) return false;
            component_seen = true;
            // `row_size` still holds the sum of the properties before this one, which is exactly
            // this one's offset.
            fields.push_back({row_size, property.type, semantic->attribute, semantic->component});
        }
        // Skipped properties count too. With float32 x, y, z and intensity followed by a uint8
        // red, the offsets are 0, 4, 8 and 16 for the copied fields, and a row is 17 bytes.
        row_size += PlyTypeSize(property.type);
    }
    // One component is enough to make an attribute present: a file with just "nx" gets normals
    // whose y and z keep their initial 0.
    for (unsigned int a = 0; a < ATTRIBUTE_COUNT; ++a) {
        present[a] = std::any_of(seen[a], seen[a] + MAX_COMPONENTS, [](bool component) { return component; });
    }
    // All three coordinates are required. This also guarantees a non-zero row size, by which
    // ReadBinaryPly divides.
    const bool (&position)[MAX_COMPONENTS] = seen[static_cast<int>(Attribute::Position)];
    return position[0] && position[1] && position[2];
}

// A vertex array of the reader's own, every element `initial` (components a file lacks stay as it says).
template <typename Element>
Element* NewVertexArray(std::size_t count, ReaderArrays& owned, const Element& initial = Element())
{
    static_assert(std::is_trivially_destructible_v<Element>, "the arrays are freed without destructors");
    // Room for the pointer is made first, so that push_back below cannot throw and leak the block
    // just allocated.
    owned.vertex_arrays.reserve(owned.vertex_arrays.size() + 1);
    // At least one element is asked for, because malloc may return null for zero bytes and that
    // would look like a failure.
    void* room = std::malloc(std::max<std::size_t>(count, 1) * sizeof(Element));
    if (room == nullptr) throw std::bad_alloc();
    owned.vertex_arrays.push_back(room);
    zolt::io::PrepareToFill(room, count * sizeof(Element));
    auto* elements = static_cast<Element*>(room);
    // Creates the elements in the raw memory and gives components absent from the file their
    // default before CopyField overwrites the rest.
    std::uninitialized_fill_n(elements, count, initial);
    return elements;
}

// Fills the mesh's vertex arrays from `count` rows.
void ReadVertices(const char* rows, std::size_t row_size, const std::vector<VertexField>& fields, bool big_endian,
                  const bool (&present)[ATTRIBUTE_COUNT], aiMesh& mesh, ReaderArrays& owned)
{
    const unsigned int count = mesh.mNumVertices;
    mesh.mVertices = NewVertexArray<aiVector3D>(count, owned);
    if (present[static_cast<int>(Attribute::Normal)]) mesh.mNormals = NewVertexArray<aiVector3D>(count, owned);
    if (present[static_cast<int>(Attribute::Color)]) {
        // Alpha starts at 1, so a file with only red, green and blue gets opaque colours.
        mesh.mColors[0] = NewVertexArray(count, owned, aiColor4D(0.0f, 0.0f, 0.0f, 1.0f));
    }
    if (present[static_cast<int>(Attribute::Uv)]) {
        mesh.mTextureCoords[0] = NewVertexArray<aiVector3D>(count, owned);
        mesh.mNumUVComponents[0] = 2;
    }
    for (const VertexField& field : fields) {
        float* out = nullptr;
        // Texture coordinates are stored as aiVector3D as well, so only colours need another
        // stride.
        std::size_t out_stride = 3;
        switch (field.attribute) {
        case Attribute::Position: out = &mesh.mVertices[0].x; break;
        case Attribute::Normal: out = &mesh.mNormals[0].x; break;
        case Attribute::Color:
            out = &mesh.mColors[0][0].r;
            out_stride = 4;
            break;
        case Attribute::Uv: out = &mesh.mTextureCoords[0][0].x; break;
        case Attribute::Skipped: break;
        }
        if (out == nullptr) continue;
        // Green, component 1, thus fills floats 1, 5, 9 and so on of the colour array.
        out += field.component;
        // These are the types TypeFits allows for stored attributes, so the default case is not
        // reached.
        switch (field.type) {
        case PlyType::UInt8: CopyField<std::uint8_t>(rows, row_size, count, field, big_endian, out, out_stride); break;
        case PlyType::Float32: CopyField<float>(rows, row_size, count, field, big_endian, out, out_stride); break;
        case PlyType::Float64: CopyField<double>(rows, row_size, count, field, big_endian, out, out_stride); break;
        default: break;
        }
    }
}

bool IsIntegerType(PlyType type)
{
    return type != PlyType::None && type != PlyType::Float32 && type != PlyType::Float64;
}

// Fills the mesh's faces from rows of one index list each: all triangles, or all single points (as
// point clouds are often written), their indices in the scene's shared block. False for lists of other
// or mixed lengths, of lengths or indices that are not integers, or naming vertices the mesh lacks.
bool ReadFaces(const char* rows, std::size_t available, const PlyProperty& list, bool big_endian,
               unsigned int face_count, BinaryPlyScene& scene)
{
    if (!IsIntegerType(list.count_type) || !IsIntegerType(list.type)) return false;
    aiMesh& mesh = *scene->mMeshes[0];
    const std::size_t count_size = PlyTypeSize(list.count_type);
    const std::size_t index_size = PlyTypeSize(list.type);
    std::uint64_t corner_count = 0;
    // The size test comes first, so that the first count is read only if the body still holds it.
    if (count_size > available || !ReadPlyCount(rows, list.count_type, big_endian, corner_count)) return false;
    if (corner_count != 1 && corner_count != 3) return false;
    // The first row sets the layout for all: a one-byte count with three four-byte indices makes
    // 13 bytes per row.
    const std::size_t row_size = count_size + corner_count * index_size;
    // Checked by division, so a huge declared face count cannot overflow a product, and before any
    // allocation depends on that count.
    if (face_count > available / row_size) return false;
    // Taken by reference: the block belongs to the scene's deleter from the moment it exists, so
    // the failing returns below need no cleanup.
    ReaderArrays& indices = scene.get_deleter();
    indices.size = std::size_t(face_count) * corner_count;
    indices.block = new unsigned int[indices.size];
    zolt::io::PrepareToFill(indices.block, indices.size * sizeof(unsigned int));
    mesh.mFaces = new aiFace[face_count];
    mesh.mNumFaces = face_count;
    mesh.mPrimitiveTypes = corner_count == 3 ? aiPrimitiveType_TRIANGLE : aiPrimitiveType_POINT;
    unsigned int* corners = indices.block;
    for (unsigned int f = 0; f < face_count; ++f, rows += row_size) {
        std::uint64_t length = 0;
        // A row of another length would shift all rows after it, so each count is compared with
        // the first.
        if (!ReadPlyCount(rows, list.count_type, big_endian, length) || length != corner_count) return false;
        aiFace& face = mesh.mFaces[f];
        // The face only borrows its slice of the shared block. An aiFace normally deletes its
        // indices, which is why ReaderArrays clears these pointers first.
        face.mIndices = corners;
        face.mNumIndices = static_cast<unsigned int>(corner_count);
        for (unsigned int k = 0; k < corner_count; ++k) {
            std::uint64_t index = 0;
            if (!ReadPlyCount(rows + count_size + k * index_size, list.type, big_endian, index)) return false;
            // Needs mNumVertices to be set already, as ReadBinaryPly does before calling. A
            // failure here leaves a partly filled mesh, which the caller discards.
            if (index >= mesh.mNumVertices) return false;
            *corners++ = static_cast<unsigned int>(index);
        }
    }
    return true;
}

// The material Assimp's PLY reader gives every file without a material element.
aiMaterial* DefaultMaterial(bool points_only)
{
    auto* material = new aiMaterial();
    const int shading = aiShadingMode_Gouraud;
    material->AddProperty(&shading, 1, AI_MATKEY_SHADING_MODEL);
    const aiColor3D white(1.0f, 1.0f, 1.0f);
    material->AddProperty(&white, 1, AI_MATKEY_COLOR_DIFFUSE);
    material->AddProperty(&white, 1, AI_MATKEY_COLOR_SPECULAR);
    material->AddProperty(&white, 1, AI_MATKEY_COLOR_AMBIENT);
    const int on = 1;
    // The caller passes true only for files without faces; a file whose faces are single points
    // gets the two-sided flag.
    if (points_only) {
        material->AddProperty(&on, 1, AI_MATKEY_ENABLE_WIREFRAME);
    } else {
        material->AddProperty(&on, 1, AI_MATKEY_TWOSIDED);
    }
    return material;
}

bool IsFaceList(const PlyElement& element)
{
    // Exactly one property is required, since ReadFaces computes its row size from the list alone.
    if (element.name != "face" || element.properties.size() != 1) return false;
    const PlyProperty& list = element.properties.front();
    return list.is_list && (list.name == "vertex_indices" || list.name == "vertex_index");
}

}  // namespace

// Detaches what the reader allocated from the meshes, deletes the scene, then frees the reader's
// memory. Without the detaching, Assimp's destructors would delete[] pointers into the middle of
// the index block and arrays that came from malloc.
void ReaderArrays::operator()(aiScene* scene) const
{
    // std::less orders unrelated pointers consistently, which the built-in comparison does not
    // promise; a face may hold indices allocated elsewhere.
    const std::less<const unsigned int*> before;
    const auto let_go = [this](auto*& elements) {
        // Matches by address, so an array that replaced one of the reader's stays in the mesh and
        // is deleted with it, while the replaced one is still freed below.
        if (std::find(vertex_arrays.begin(), vertex_arrays.end(), static_cast<void*>(elements)) != vertex_arrays.end()) {
            elements = nullptr;
        }
    };
    for (unsigned int m = 0; scene != nullptr && scene->mMeshes != nullptr && m < scene->mNumMeshes; ++m) {
        aiMesh* mesh = scene->mMeshes[m];
        if (mesh == nullptr) continue;
        for (unsigned int f = 0; mesh->mFaces != nullptr && f < mesh->mNumFaces; ++f) {
            aiFace& face = mesh->mFaces[f];
            // Tests for the half-open range from `block` to `block + size`. With no block the
            // range is empty and no face is changed.
            if (!before(face.mIndices, block) && before(face.mIndices, block + size)) face.mIndices = nullptr;
        }
        // These four are the only slots ReadVertices fills; other colour and texture sets belong
        // to the mesh.
        let_go(mesh->mVertices);
        let_go(mesh->mNormals);
        let_go(mesh->mColors[0]);
        let_go(mesh->mTextureCoords[0]);
    }
    delete scene;
    delete[] block;
    // These came from malloc in NewVertexArray, so they must go back through free, not delete[].
    for (void* elements : vertex_arrays) std::free(elements);
}

// Rejects unsuitable headers before allocating; only the face rows are judged while the scene is
// being built. All values are copied, so the scene does not depend on the mapping afterwards.
BinaryPlyScene ReadBinaryPly(const zolt::io::MappedFile& file, const PlyHeader& header)
{
    if (header.format == PlyFormat::Ascii) return nullptr;
    const bool texture_named = std::any_of(header.comments.begin(), header.comments.end(), [](const std::string& text) {
        // Compares the first 11 characters only, so a file name may follow; a shorter comment
        // simply does not match.
        return text.compare(0, 11, "TextureFile") == 0;
    });
    if (texture_named) return nullptr;
    const std::vector<PlyElement>& elements = header.elements;
    if (elements.empty() || elements.size() > 2 || elements[0].name != "vertex") return nullptr;
    if (elements.size() == 2 && !IsFaceList(elements[1])) return nullptr;
    const PlyElement& vertex = elements[0];
    const std::uint64_t face_count = elements.size() == 2 ? elements[1].count : 0;
    if (vertex.count == 0 || vertex.count > MAX_COUNT || face_count > MAX_COUNT) return nullptr;
    // A declared but empty face element is refused, so below this a `face_count` of 0 means that
    // there is no face element.
    if (elements.size() == 2 && face_count == 0) return nullptr;

    std::vector<VertexField> fields;
    std::size_t row_size = 0;
    bool present[ATTRIBUTE_COUNT] = {};
    if (!PlanVertexFields(vertex, fields, row_size, present)) return nullptr;
    // Relies on the header belonging to this file: a body offset beyond its size would wrap this
    // unsigned difference.
    const std::size_t available = file.Size() - header.body_offset;
    // Divides rather than multiplies, to avoid overflow: with 100 bytes left and rows of 12, 8
    // vertices fit and 9 are refused. It also keeps `vertex_bytes` within `available`.
    if (vertex.count > available / row_size) return nullptr;
    const std::size_t vertex_bytes = static_cast<std::size_t>(vertex.count) * row_size;
    const bool big_endian = header.format == PlyFormat::BinaryBigEndian;
    const char* body = file.Data() + header.body_offset;
    // From here the deleter owns the scene, so each piece is attached to it as it is made.
    BinaryPlyScene scene(new aiScene());
    scene->mMeshes = new aiMesh*[1]{new aiMesh()};
    scene->mNumMeshes = 1;
    aiMesh& mesh = *scene->mMeshes[0];
    mesh.mNumVertices = static_cast<unsigned int>(vertex.count);
    ReadVertices(body, row_size, fields, big_endian, present, mesh, scene.get_deleter());
    // Holds for a file without faces; ReadFaces replaces it with the type its lists call for.
    mesh.mPrimitiveTypes = aiPrimitiveType_POINT;
    // Face rows start right after the last vertex row. Bytes left over after the faces are
    // ignored.
    if (face_count > 0 && !ReadFaces(body + vertex_bytes, available - vertex_bytes, elements[1].properties.front(),
                                     big_endian, static_cast<unsigned int>(face_count), scene)) {
        return nullptr;
    }

    scene->mMaterials = new aiMaterial*[1]{DefaultMaterial(face_count == 0)};
    scene->mNumMaterials = 1;
    scene->mRootNode = new aiNode();
    scene->mRootNode->mMeshes = new unsigned int[1]{0};
    scene->mRootNode->mNumMeshes = 1;
    return scene;
}

BinaryPlyScene ReadBinaryPly(const zolt::io::MappedFile& file)
{
    PlyHeader header;
    // ParsePlyHeader returns a problem text, so an empty result means success.
    if (!file.IsOpen() || !ParsePlyHeader(file.Data(), file.Size(), header).empty()) return nullptr;
    return ReadBinaryPly(file, header);
}

BinaryPlyScene ReadBinaryPly(const std::string& path)
{
    // The type is checked first, so other files are not even mapped.
    if (!file_types::IsOfType(path, file_types::Type::PLY)) return nullptr;
    // The temporary mapping lasts until the call returns, which is long enough because the scene
    // keeps no pointer into it.
    return ReadBinaryPly(zolt::io::MappedFile(path));
}

}  // namespace ai_utils
