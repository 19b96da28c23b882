#include "ZOLT/src/io/worker/host/ImportRecord.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Utils/StableFileName.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/internal/FreshMemory.h"
#include "ZOLT/src/io/internal/PropertyWidths.h"
#include "ZOLT/src/io/worker/host/AnswerBudget.h"
#include "ZOLT/src/io/worker/host/PictureRecord.h"
#include "ZOLT/src/io/worker/protocol/RecordLayout.h"

namespace zolt::worker {

using namespace record;
using ai_utils::ImportedParts;
using ai_utils::ImportedPointCloud;
using zolt::io::PrepareToFill;

namespace {

constexpr std::array<zolt::MaterialColors, 3> COLOR_SLOTS = {
    zolt::MaterialColors::Ambient, zolt::MaterialColors::Diffuse, zolt::MaterialColors::Specular};
constexpr std::array<zolt::MaterialTextures, 3> TEXTURE_SLOTS = {
    zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap, zolt::MaterialTextures::DisplacementMap};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// What one allocation costs beside the object it holds, and the room a list of the parts keeps for each
// part (it doubles as it grows).
constexpr std::uint64_t ALLOCATION_BYTES = 16;
constexpr std::uint64_t LISTED = 2;
// What the parts may take for each byte of the record, beyond the reader's allowance.
constexpr std::uint64_t HOLDING_PER_RECORD_BYTE = 2;

// The memory the parts read so far take in the host, each charged as it is read; and what the parts built
// only when handed out will take then, charged to the answer's budget (the source's) as they are read.
class Holding {
public:
    Holding(const RecordReader& in, RecordSource& source, std::uint64_t allowance)
        : in_(in), source_(source), allowance_(allowance)
    {
    }

    void Add(std::uint64_t bytes)
    {
        held_ += bytes;
        const std::uint64_t taken = in_.Taken();
        if (held_ > HOLDING_PER_RECORD_BYTE * taken + allowance_) {
            Refuse("holds so many small parts that the host would need " + SizeInWords(held_) + " for its " +
                   SizeInWords(taken));
        }
    }

    // A record whose parts would pass the budget once built is refused as one past it.
    void WhenHandedOut(std::uint64_t bytes)
    {
        if (!source_.Charge(bytes)) Refuse("is larger than its budget once its parts are built");
    }

private:
    const RecordReader& in_;
    RecordSource& source_;
    const std::uint64_t allowance_;
    std::uint64_t held_ = 0;
};

// A text the parts keep, beyond what its string object holds in place.
std::uint64_t TextBytes(std::size_t size) { return size > 15 ? size + ALLOCATION_BYTES : 0; }
std::uint64_t TextBytes(const std::string& text) { return TextBytes(text.size()); }

// The links a map keeps beside each of its entries, in the entry's allocation.
constexpr std::uint64_t MAP_LINKS = 4 * sizeof(void*);
// The room a bone's list of children takes once it has one.
constexpr std::uint64_t FIRST_CHILDREN = 4;
// A bone's table of radii once it has one: its first buckets (about a dozen, and their allocation) and its
// two entries.
constexpr std::uint64_t RADII_TABLE_BYTES =
    16 * sizeof(void*) + 2 * (sizeof(void*) + sizeof(std::pair<const zolt::Bone::PropertyType, float>) + ALLOCATION_BYTES);

// What a bone held in its entry takes once built: the bone with its name, the skeleton's entry for its name
// with the name again, its place in the skeleton's list of bones and in its parent's (or the roots') list
// of children, the first room of its own list of children, and the table of its radii.
std::uint64_t BuiltBoneBytes(std::size_t name_size, bool radii)
{
    return sizeof(zolt::Bone) + ALLOCATION_BYTES + 2 * TextBytes(name_size) + MAP_LINKS +
           sizeof(std::pair<const std::string, zolt::Bone*>) + ALLOCATION_BYTES +
           LISTED * (sizeof(std::unique_ptr<zolt::Bone>) + sizeof(zolt::Bone*)) +
           FIRST_CHILDREN * sizeof(zolt::Bone*) + ALLOCATION_BYTES + (radii ? RADII_TABLE_BYTES : 0);
}

template <typename Value>
void WriteTrack(const zolt::Interpolator<Value>& track, RecordWriter& out)
{
    using Keyframe = typename zolt::Interpolator<Value>::Keyframe;
    static_assert(sizeof(Keyframe) == sizeof(Value) + sizeof(float), "keys are stored without padding");
    out.Value(static_cast<std::uint64_t>(track.keyframes.size()));
    out.Lasting(track.keyframes.data(), track.keyframes.size() * sizeof(Keyframe));
}

// What a track's keys take.
template <typename Value>
std::uint64_t TrackBytes(const zolt::Interpolator<Value>& track)
{
    using Keyframe = typename zolt::Interpolator<Value>::Keyframe;
    return track.keyframes.empty() ? 0 : track.keyframes.size() * sizeof(Keyframe) + ALLOCATION_BYTES;
}

// Keys ascending in time, none at NaN: the interpolator's search relies on it. A track of an action is held
// as it is read, and copied when the action is handed out.
template <typename Value>
void ReadTrack(RecordReader& in, Holding& holding, zolt::Interpolator<Value>& track)
{
    using Keyframe = typename zolt::Interpolator<Value>::Keyframe;
    float latest = -std::numeric_limits<float>::infinity();
    in.Array(in.Value<std::uint64_t>(), track.keyframes, [&latest](const Keyframe* keys, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!(keys[i].time >= latest)) Refuse("holds animation keys out of time order");
            latest = keys[i].time;
        }
    });
    holding.Add(TrackBytes(track));
    holding.WhenHandedOut(TrackBytes(track));
}

void WriteTransform(const zolt::Transform& transform, RecordWriter& out)
{
    out.Value(transform.GetPosition());
    out.Value(transform.GetRotation());
    out.Value(transform.GetScaling());
}

struct TransformValues {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

TransformValues ReadTransform(RecordReader& in)
{
    TransformValues values;
    values.position = in.Value<glm::vec3>();
    values.rotation = in.Value<glm::quat>();
    values.scale = in.Value<glm::vec3>();
    return values;
}

// A cloud's points: their count and their properties' arrays in order, positions first.
void WritePoints(std::uint32_t count, const std::vector<ai_utils::MeshArray>& arrays, RecordWriter& out)
{
    out.Value(count);
    out.Value(static_cast<std::uint8_t>(std::min<std::size_t>(arrays.size(), 255)));
    for (const ai_utils::MeshArray& array : arrays) {
        out.Text(std::string(array.key));
        out.Value(static_cast<std::uint8_t>(array.type));
    }
    for (const ai_utils::MeshArray& array : arrays) {
        if (array.data != nullptr) out.Lasting(array.data, std::size_t{count} * zolt::GetDataTypeSize(array.type));
    }
}

void WriteCloud(const zolt::PointCloud& cloud, RecordWriter& out)
{
    std::vector<ai_utils::MeshArray> arrays;
    for (const zolt::PointCloudProperty& property : cloud.GetProperties()) {
        arrays.push_back({property.key, property.data_type, property.data});
    }
    WritePoints(cloud.GetSize(), arrays, out);
}

// A cloud's count and properties, as the record gives them before their arrays.
struct PointsLayout {
    std::uint32_t count = 0;
    // Positions first.
    std::vector<ai_utils::MeshProperty> properties;

    // The bytes of every property's array.
    std::uint64_t ArrayBytes() const
    {
        std::uint64_t bytes = 0;
        for (const ai_utils::MeshProperty& property : properties) bytes += zolt::GetDataTypeSize(property.type);
        return bytes * count;
    }
};

PointsLayout ReadPointsLayout(RecordReader& in)
{
    PointsLayout layout;
    layout.count = in.Value<std::uint32_t>();
    const auto property_count = in.Value<std::uint8_t>();
    if (property_count == 0 || property_count > MAX_PROPERTIES) {
        Refuse("gives a point cloud " + std::to_string(property_count) + " properties");
    }
    for (std::uint8_t i = 0; i < property_count; ++i) {
        std::string key = in.Text();
        const auto type = in.Value<std::uint8_t>();
        // The import makes typed properties only: a raw one could claim any width.
        const bool typed = type >= static_cast<std::uint8_t>(zolt::DataType::Float) &&
                           type <= static_cast<std::uint8_t>(zolt::DataType::Vec4);
        const std::uint64_t required = zolt::io::internal::RequiredElementSize(key);
        if (!typed || (required != 0 && zolt::GetDataTypeSize(static_cast<zolt::DataType>(type)) != required)) {
            Refuse("gives point property " + Quoted(key) + " layout " + std::to_string(type) + ", which it cannot have");
        }
        if ((i == 0) != (key == zolt::PointCloud::POSITIONS)) Refuse("holds a point cloud that does not start with its positions");
        const auto same_key = [&](const ai_utils::MeshProperty& property) { return property.key == key; };
        if (std::any_of(layout.properties.begin(), layout.properties.end(), same_key)) {
            Refuse("gives point property " + Quoted(key) + " twice");
        }
        // A cloud's positions are of its own type, whatever the record calls them.
        layout.properties.push_back({std::move(key), i == 0 ? zolt::DataType::Vec3 : static_cast<zolt::DataType>(type)});
    }
    return layout;
}

// What a cloud's list of properties takes: the room it keeps (at first two, doubling as it grows) and
// each key.
std::uint64_t PropertyListBytes(const PointsLayout& layout)
{
    std::uint64_t room = 2;
    while (room < layout.properties.size()) room *= 2;
    std::uint64_t bytes = room * sizeof(zolt::PointCloudProperty) + ALLOCATION_BYTES;
    for (const ai_utils::MeshProperty& property : layout.properties) bytes += TextBytes(property.key);
    return bytes;
}

// The import makes unit or zero normals; later steps divide by them and sort by them.
void CheckNormals(const glm::vec3* normals, std::uint32_t count)
{
    for (std::uint32_t i = 0; normals != nullptr && i < count; ++i) {
        if (!std::isfinite(normals[i].x) || !std::isfinite(normals[i].y) || !std::isfinite(normals[i].z)) {
            Refuse("holds a normal that is not a finite vector");
        }
    }
}

void ReadCloudArrays(RecordReader& in, Holding& holding, const PointsLayout& layout, zolt::PointCloud& cloud)
{
    const std::uint32_t count = layout.count;
    holding.Add(PropertyListBytes(layout));
    // The positions come first, straight into the cloud, which grows as they arrive while it holds nothing
    // else: growing moves them alone, and the allocator may extend or remap a large array instead of
    // copying it. Its other arrays are then made at their full size, in room that bytes already received
    // stand for.
    for (std::uint32_t size = 0; size < count;) {
        const auto next = static_cast<std::uint32_t>(NextRoom(size, count, sizeof(glm::vec3)));
        cloud.Reserve(next);
        PrepareToFill(cloud.GetPositions() + size, std::size_t{next - size} * sizeof(glm::vec3));
        in.ReadAll(cloud.GetPositions() + size, std::size_t{next - size} * sizeof(glm::vec3));
        cloud.Resize(next);
        holding.Add(std::size_t{next - size} * sizeof(glm::vec3));
        size = next;
    }
    for (std::size_t i = 1; i < layout.properties.size(); ++i) {
        const zolt::PointCloudProperty& property = cloud.AddProperty(layout.properties[i].key, layout.properties[i].type);
        PrepareToFill(property.data, std::size_t{count} * property.element_size);
        in.ReadAll(property.data, std::size_t{count} * property.element_size);
        holding.Add(std::size_t{count} * property.element_size);
    }
    CheckNormals(cloud.GetNormals(), count);
}

void ReadCloud(RecordReader& in, Holding& holding, zolt::PointCloud& cloud)
{
    ReadCloudArrays(in, holding, ReadPointsLayout(in), cloud);
}

// Faces name vertices of their own mesh, three different ones, as the import keeps them.
void CheckFaces(const glm::uvec3* faces, std::size_t count, std::uint32_t vertices, const std::string& mesh)
{
    for (std::size_t i = 0; i < count; ++i) {
        const glm::uvec3& f = faces[i];
        if (f.x >= vertices || f.y >= vertices || f.z >= vertices) {
            Refuse("names a vertex past the " + std::to_string(vertices) + " vertices of mesh " + Quoted(mesh));
        }
        if (f.x == f.y || f.y == f.z || f.z == f.x) Refuse("holds a face repeating a vertex in mesh " + Quoted(mesh));
    }
}

// The normals among a small mesh's arrays, which lie one after the other; null without normals.
const glm::vec3* NormalsIn(const PointsLayout& layout, const std::vector<float>& arrays)
{
    std::size_t offset = 0;
    for (const ai_utils::MeshProperty& property : layout.properties) {
        if (property.key == zolt::PointCloud::NORMALS) return reinterpret_cast<const glm::vec3*>(arrays.data() + offset);
        offset += std::size_t{layout.count} * zolt::GetDataTypeSize(property.type) / sizeof(float);
    }
    return nullptr;
}

// The counts of a shared object's owners, kept beside it in its allocation.
constexpr std::uint64_t SHARED_COUNTS = sizeof(void*) + 2 * sizeof(int);

// What a mesh held in the table's shared arrays takes once handed out: its points and faces, each an object
// of its own under shared ownership kept by the table for later hand-outs, with the points' list of
// properties and every array.
std::uint64_t BuiltMeshBytes(const PointsLayout& layout, std::uint64_t face_count)
{
    std::uint64_t bytes = sizeof(zolt::PointCloud) + sizeof(zolt::Triangulation) +
                          2 * (sizeof(std::shared_ptr<void>) + SHARED_COUNTS + ALLOCATION_BYTES) +
                          PropertyListBytes(layout);
    if (layout.count > 0) bytes += layout.ArrayBytes() + layout.properties.size() * ALLOCATION_BYTES;
    if (face_count > 0) bytes += face_count * sizeof(glm::uvec3) + ALLOCATION_BYTES;
    return bytes;
}

// A mesh whose arrays are small is held in the table's shared arrays, to be built when handed out; a large
// one is read into objects of its own, as the host hands it out.
void ReadMesh(RecordReader& in, Holding& holding, ai_utils::HeldMeshes& meshes)
{
    using ai_utils::HeldMeshes;
    const std::string name = in.Text();
    const auto material_index = in.Value<std::uint32_t>();
    const PointsLayout layout = ReadPointsLayout(in);
    const std::uint64_t point_bytes = layout.ArrayBytes();
    zolt::Mesh apart;
    // A small mesh's points: its arrays one after the other, no more than the table shares.
    std::vector<float> arrays;
    if (HeldMeshes::KeptApart(point_bytes)) {
        apart.points = std::make_shared<zolt::PointCloud>();
        ReadCloudArrays(in, holding, layout, *apart.points);
    } else {
        arrays.resize(point_bytes / sizeof(float));
        in.ReadAll(arrays.data(), point_bytes);
        CheckNormals(NormalsIn(layout, arrays), layout.count);
    }
    const auto face_count = in.Value<std::uint64_t>();
    if (face_count > std::numeric_limits<std::uint32_t>::max() / 3) {
        Refuse("gives mesh " + Quoted(name) + " more faces than a mesh holds");
    }
    const std::uint64_t held = meshes.HeldBytes();
    if (apart.points == nullptr && !HeldMeshes::KeptApart(point_bytes + face_count * sizeof(glm::uvec3))) {
        std::vector<glm::uvec3> faces(face_count);
        in.ReadAll(faces.data(), faces.size() * sizeof(glm::uvec3));
        CheckFaces(faces.data(), faces.size(), layout.count, name);
        meshes.AddShared(name, material_index, layout.count, layout.properties, arrays.data(), faces.data(),
                         static_cast<std::uint32_t>(face_count));
        holding.Add(meshes.HeldBytes() - held);
        holding.WhenHandedOut(BuiltMeshBytes(layout, face_count));
        return;
    }
    // Small points with many faces: the points become the mesh's own.
    if (apart.points == nullptr) {
        apart.points = std::make_shared<zolt::PointCloud>(HeldMeshes::MakePoints(layout.count, layout.properties, arrays.data()));
        holding.Add(PropertyListBytes(layout) + point_bytes);
    }
    apart.triangulation = std::make_shared<zolt::Triangulation>();
    in.Array(face_count, apart.triangulation->GetFaces(), [&](const glm::uvec3* faces, std::size_t count) {
        CheckFaces(faces, count, layout.count, name);
    });
    // The points' and faces' objects with their shared ownership, and the faces.
    holding.Add(sizeof(zolt::PointCloud) + sizeof(zolt::Triangulation) + 2 * (SHARED_COUNTS + ALLOCATION_BYTES) +
                face_count * sizeof(glm::uvec3));
    meshes.AddApart(name, material_index, std::move(apart));
    holding.Add(meshes.HeldBytes() - held);
}

// A material's slots name its pictures by their place in the table, which the record keeps.
void WriteMaterial(const zolt::MaterialModel& material, const ai_utils::MaterialPictures& pictures, RecordWriter& out)
{
    static_assert(ai_utils::MaterialPictures::NONE == NO_INDEX);
    for (zolt::MaterialColors slot : COLOR_SLOTS) out.Value(material.GetMaterialColor(slot));
    out.Value(material.GetMaterialShininess());
    for (zolt::MaterialTextures slot : TEXTURE_SLOTS) {
        out.Text(material.GetTextureFile(slot));
        out.Value(pictures[slot]);
    }
}

void ReadMaterial(RecordReader& in, Holding& holding, std::size_t picture_count, zolt::MaterialModel& material,
                  ai_utils::MaterialPictures& pictures)
{
    holding.Add(LISTED * sizeof(zolt::MaterialModel) + ALLOCATION_BYTES);
    for (zolt::MaterialColors slot : COLOR_SLOTS) material.SetMaterialColor(slot, in.Value<zolt::Color4b>());
    material.SetMaterialShininess(in.Value<std::uint32_t>());
    for (zolt::MaterialTextures slot : TEXTURE_SLOTS) {
        const std::string file = in.Text();
        const auto picture = in.Value<std::uint32_t>();
        if (picture != NO_INDEX && picture >= picture_count) {
            Refuse("holds a material naming picture " + std::to_string(picture) + " of " + std::to_string(picture_count));
        }
        // A name only: the host looks at the file when it opens it from the model's folder.
        if (file.find('\0') != std::string::npos) Refuse("holds a texture file name with a NUL character");
        holding.Add(TextBytes(file));
        if (!file.empty()) material.SetTextureFile(slot, file);
        pictures[slot] = picture;
    }
}

// What a small picture, held in the table's shared array, takes once a material showing it is handed out:
// its image under shared ownership, kept by the table for later hand-outs, with its pixels.
std::uint64_t BuiltPictureBytes(const ai_utils::PictureView& picture)
{
    return sizeof(std::shared_ptr<const zolt::Image>) + sizeof(zolt::Image) + SHARED_COUNTS + ALLOCATION_BYTES +
           picture.PixelCount() * sizeof(zolt::Color4b) + ALLOCATION_BYTES;
}

// A small picture is held in the table's shared array, to be made an image when a material showing it is
// handed out; a large one is read into an image of its own, as the host hands it out.
void ReadPicture(RecordReader& in, Holding& holding, ai_utils::HeldPictures& pictures)
{
    const ai_utils::PictureView picture = ReadEmbeddedSides(in);
    const std::uint64_t held = pictures.HeldBytes();
    if (ai_utils::HeldPictures::KeptApart(picture.PixelCount())) {
        const std::shared_ptr<const zolt::Image> apart = ReadEmbeddedPixels(in, picture);
        // The image with its shared ownership, and its pixels.
        holding.Add(sizeof(zolt::Image) + SHARED_COUNTS + 2 * ALLOCATION_BYTES +
                    picture.PixelCount() * sizeof(zolt::Color4b));
        pictures.AddApart(apart);
    } else {
        in.ReadAll(pictures.AddShared(picture), picture.PixelCount() * sizeof(zolt::Color4b));
        holding.WhenHandedOut(BuiltPictureBytes(picture));
    }
    holding.Add(pictures.HeldBytes() - held);
}

void WriteSkeleton(const zolt::Skeleton& skeleton, RecordWriter& out)
{
    out.Text(skeleton.GetName());
    WriteTransform(skeleton.root_transform_, out);
    // The matrix too: a root set from a matrix keeps that matrix, which its decomposition need not rebuild.
    out.Value(skeleton.root_transform_.GetMat4());
    const std::vector<zolt::Bone*> bones = skeleton.GetAllBones();
    out.Value(static_cast<std::uint32_t>(bones.size()));
    for (const zolt::Bone* bone : bones) {
        out.Text(bone->GetName());
        out.Value(bone->GetParent() != nullptr ? bone->GetParent()->GetId() : NO_INDEX);
        WriteTransform(bone->GetTransform(), out);
        out.Value(bone->GetLength());
        const bool head = bone->HasProperty(zolt::Bone::HeadRadius);
        const bool tail = bone->HasProperty(zolt::Bone::TailRadius);
        out.Value(static_cast<std::uint8_t>((head ? 1 : 0) | (tail ? 2 : 0)));
        if (head) out.Value(bone->GetProperty(zolt::Bone::HeadRadius));
        if (tail) out.Value(bone->GetProperty(zolt::Bone::TailRadius));
    }
}

// Where this process's library lies and when it was loaded: nothing a reader can know. Made as the library
// loads, by the rule of ForkAndExit.h.
std::uint64_t ProcessOwnStart()
{
    return utils::StableHash64(std::to_string(reinterpret_cast<std::uintptr_t>(&ProcessOwnStart)) + ' ' +
                               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
}
const std::uint64_t NAME_HASH_START = ProcessOwnStart();

// The names given so far to the entries of one list, to find a name given twice in time linear in the
// entries: open slots holding an entry's position plus one, at most half of them taken, in one array. The
// slots are found by a hash that starts from a value of this process's own, so that a record cannot be
// made whose names all meet in a few slots.
class NameIndex {
public:
    // Adds the name of the entry at `position`; false when an entry before it has that name. `name_of`
    // gives the name of an entry added before.
    template <typename NameOf>
    bool Add(std::uint32_t position, std::string_view name, NameOf name_of, Holding& holding)
    {
        if (2 * (used_ + 1) > slots_.size()) Grow(name_of, holding);
        std::size_t slot = Hash(name) & (slots_.size() - 1);
        for (; slots_[slot] != 0; slot = (slot + 1) & (slots_.size() - 1)) {
            if (name_of(slots_[slot] - 1) == name) return false;
        }
        slots_[slot] = position + 1;
        ++used_;
        return true;
    }

private:
    static std::size_t Hash(std::string_view name)
    {
        std::uint64_t hash = utils::StableHash64(name, NAME_HASH_START);
        // Every bit of the hash into the low ones, which pick the slot.
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        return static_cast<std::size_t>(hash);
    }

    template <typename NameOf>
    void Grow(NameOf name_of, Holding& holding)
    {
        std::vector<std::uint32_t> grown(std::max<std::size_t>(16, 2 * slots_.size()), 0);
        holding.Add((grown.size() - slots_.size()) * sizeof(std::uint32_t));
        for (const std::uint32_t taken : slots_) {
            if (taken == 0) continue;
            std::size_t slot = Hash(name_of(taken - 1)) & (grown.size() - 1);
            while (grown[slot] != 0) slot = (slot + 1) & (grown.size() - 1);
            grown[slot] = taken;
        }
        slots_.swap(grown);
    }

    std::vector<std::uint32_t> slots_;
    std::size_t used_ = 0;
};

// Appends to a list or text the parts keep, charging the room it takes as it grows.
template <typename List, typename... Item>
void Append(List& list, Holding& holding, Item&&... item)
{
    const std::size_t room = list.capacity();
    if constexpr (std::is_same_v<List, std::string>) {
        list.append(std::forward<Item>(item)...);
    } else {
        list.emplace_back(std::forward<Item>(item)...);
    }
    holding.Add((list.capacity() - room) * sizeof(typename List::value_type));
}

// Bones come in id order, each after its parent, with names of their own, as a skeleton holds them. They
// are held as the record gives them, a fixed-size entry each, and made into bones when handed out.
void ReadSkeleton(RecordReader& in, Holding& holding, ai_utils::HeldSkeleton& skeleton)
{
    skeleton.name = in.Text();
    holding.Add(LISTED * sizeof(ai_utils::ImportedSkeleton) + TextBytes(skeleton.name));
    const TransformValues root = ReadTransform(in);
    skeleton.root_position = root.position;
    skeleton.root_rotation = root.rotation;
    skeleton.root_scale = root.scale;
    skeleton.root_matrix = in.Value<glm::mat4>();
    const auto bone_count = in.Value<std::uint32_t>();
    NameIndex named;
    const auto name_of = [&skeleton](std::uint32_t id) { return skeleton.NameOf(skeleton.bones[id]); };
    for (std::uint32_t id = 0; id < bone_count; ++id) {
        const std::string name = in.Text();
        ai_utils::HeldBone bone;
        bone.name_offset = skeleton.names.size();
        bone.name_size = static_cast<std::uint32_t>(name.size());
        if (!named.Add(id, name, name_of, holding)) {
            Refuse("names bone " + Quoted(name) + " twice in skeleton " + Quoted(skeleton.name));
        }
        bone.parent = in.Value<std::uint32_t>();
        if (bone.parent != NO_INDEX && bone.parent >= id) {
            Refuse("gives bone " + Quoted(name) + " parent " + std::to_string(bone.parent) + ", which does not come before it");
        }
        const TransformValues values = ReadTransform(in);
        bone.position = values.position;
        bone.rotation = values.rotation;
        bone.scale = values.scale;
        bone.length = in.Value<float>();
        bone.radii = in.Value<std::uint8_t>();
        if (bone.radii > (ai_utils::HeldBone::HEAD_RADIUS | ai_utils::HeldBone::TAIL_RADIUS)) {
            Refuse("gives bone " + Quoted(name) + " unknown properties");
        }
        if ((bone.radii & ai_utils::HeldBone::HEAD_RADIUS) != 0) bone.head_radius = in.Value<float>();
        if ((bone.radii & ai_utils::HeldBone::TAIL_RADIUS) != 0) bone.tail_radius = in.Value<float>();
        Append(skeleton.names, holding, name);
        Append(skeleton.bones, holding, bone);
        holding.WhenHandedOut(BuiltBoneBytes(name.size(), bone.radii != 0));
    }
}

void WriteAction(const zolt::SkeletonAction& action, RecordWriter& out)
{
    out.Text(action.name);
    out.Text(action.skeleton_name);
    out.Value(action.frame_rate);
    WriteTrack(action.root_rotation, out);
    WriteTrack(action.root_position, out);
    out.Value(static_cast<std::uint32_t>(action.bone_channels.size()));
    for (const auto& [bone, channels] : action.bone_channels) {
        out.Text(bone);
        WriteTrack(channels.rotation, out);
        WriteTrack(channels.position, out);
        WriteTrack(channels.scale, out);
        WriteTrack(channels.length, out);
    }
}

// A channel's track, kept in the action's list of such tracks when it has keys.
template <typename Value>
std::uint32_t ReadChannelTrack(RecordReader& in, Holding& holding, std::vector<zolt::Interpolator<Value>>& tracks)
{
    zolt::Interpolator<Value> track;
    ReadTrack(in, holding, track);
    if (track.keyframes.empty()) return ai_utils::HeldChannel::NO_KEYS;
    Append(tracks, holding, std::move(track));
    return static_cast<std::uint32_t>(tracks.size() - 1);
}

// Channels are held as the record gives them, a fixed-size entry each, and made into the action's map
// when handed out.
void ReadAction(RecordReader& in, Holding& holding, ai_utils::HeldAction& action)
{
    action.name = in.Text();
    action.skeleton_name = in.Text();
    holding.Add(LISTED * sizeof(ai_utils::ImportedAction) + TextBytes(action.name) + TextBytes(action.skeleton_name));
    holding.WhenHandedOut(LISTED * sizeof(zolt::SkeletonAction) + TextBytes(action.name) + TextBytes(action.skeleton_name));
    action.frame_rate = in.Value<float>();
    // The import takes a rate that is no positive finite number for the default.
    if (!(action.frame_rate > 0.0f) || !std::isfinite(action.frame_rate)) Refuse("holds an animation without a usable frame rate");
    ReadTrack(in, holding, action.root_rotation);
    ReadTrack(in, holding, action.root_position);
    const auto channel_count = in.Value<std::uint32_t>();
    NameIndex named;
    const auto name_of = [&action](std::uint32_t i) {
        const ai_utils::HeldChannel& channel = action.channels[i];
        return std::string_view(action.names).substr(channel.name_offset, channel.name_size);
    };
    for (std::uint32_t i = 0; i < channel_count; ++i) {
        const std::string bone = in.Text();
        if (!named.Add(i, bone, name_of, holding)) Refuse("gives bone " + Quoted(bone) + " two channels in one animation");
        ai_utils::HeldChannel channel;
        channel.name_offset = action.names.size();
        channel.name_size = static_cast<std::uint32_t>(bone.size());
        channel.rotation = ReadChannelTrack(in, holding, action.rotations);
        channel.position = ReadChannelTrack(in, holding, action.positions);
        channel.scale = ReadChannelTrack(in, holding, action.scales);
        channel.length = ReadChannelTrack(in, holding, action.lengths);
        Append(action.names, holding, bone);
        Append(action.channels, holding, channel);
        // The channel's entry in the action's map, beside the keys its tracks were charged.
        holding.WhenHandedOut(MAP_LINKS + sizeof(std::pair<const std::string, zolt::SkeletonAction::BoneChannels>) +
                              ALLOCATION_BYTES + TextBytes(bone));
    }
}

}  // namespace

bool WriteImportRecord(const ImportedParts& parts, const RecordSink& sink, const RecordSink& lend)
{
    RecordWriter out(sink, lend);
    out.Write(MAGIC, sizeof(MAGIC));
    out.Value(VERSION);
    // Each embedded picture once, however many materials show it.
    for (std::size_t i = 0; i < parts.pictures.Size(); ++i) {
        out.Value(Tag::Picture);
        WriteEmbeddedPicture(parts.pictures.ViewOf(i), out);
    }
    for (std::size_t i = 0; i < parts.materials.size(); ++i) {
        out.Value(Tag::Material);
        WriteMaterial(parts.materials[i], parts.PicturesOf(i), out);
    }
    std::vector<ai_utils::MeshArray> arrays;
    for (std::size_t i = 0; i < parts.meshes.Size(); ++i) {
        out.Value(Tag::Mesh);
        out.Text(std::string(parts.meshes.NameOf(i)));
        out.Value(parts.meshes.MaterialIndexOf(i));
        parts.meshes.ArraysOf(i, arrays);
        WritePoints(parts.meshes.VertexCountOf(i), arrays, out);
        const std::uint64_t face_count = parts.meshes.FaceCountOf(i);
        out.Value(face_count);
        out.Lasting(parts.meshes.FacesOf(i), face_count * sizeof(glm::uvec3));
    }
    for (const ImportedPointCloud& cloud : parts.point_clouds) {
        out.Value(Tag::PointCloud);
        out.Text(cloud.name);
        out.Value(cloud.material_index);
        WriteCloud(cloud.cloud, out);
    }
    for (const ai_utils::ImportedSkeleton& skeleton : parts.skeletons) {
        out.Value(Tag::Skeleton);
        if (skeleton.Built() != nullptr) {
            WriteSkeleton(*skeleton.Built(), out);
        } else {
            zolt::Skeleton built;
            skeleton.CopyTo(built);
            WriteSkeleton(built, out);
        }
    }
    for (const ai_utils::ImportedAction& action : parts.actions) {
        out.Value(Tag::Action);
        if (action.Built() != nullptr) {
            WriteAction(*action.Built(), out);
        } else {
            zolt::SkeletonAction built;
            action.CopyTo(built);
            WriteAction(built, out);
        }
    }
    out.Value(Tag::End);
    return out.Finish();
}

std::string ReadImportRecord(RecordSource& source, ImportedParts& parts, std::uint64_t allowance)
{
    parts = ImportedParts();
    RecordReader in(source, PrepareToFill);
    Holding holding(in, source, allowance);
    try {
        char magic[sizeof(MAGIC)];
        in.ReadAll(magic, sizeof(magic));
        if (std::memcmp(magic, MAGIC, sizeof(MAGIC)) != 0) Refuse("is not an import record");
        const auto version = in.Value<std::uint8_t>();
        if (version != VERSION) Refuse("is an import record of version " + std::to_string(version) + ", not " + std::to_string(VERSION));
        for (;;) {
            const auto tag = in.Value<std::uint8_t>();
            switch (static_cast<Tag>(tag)) {
            case Tag::End:
                if (in.Buffered() > 0) Refuse("has " + std::to_string(in.Buffered()) + " bytes after its end");
                return {};
            case Tag::Picture:
                ReadPicture(in, holding, parts.pictures);
                break;
            case Tag::Material:
                parts.materials.emplace_back();
                Append(parts.material_pictures, holding);
                ReadMaterial(in, holding, parts.pictures.Size(), parts.materials.back(), parts.material_pictures.back());
                break;
            case Tag::Mesh:
                ReadMesh(in, holding, parts.meshes);
                break;
            case Tag::PointCloud: {
                ImportedPointCloud cloud;
                cloud.name = in.Text();
                cloud.material_index = in.Value<std::uint32_t>();
                holding.Add(LISTED * sizeof(ImportedPointCloud) + TextBytes(cloud.name));
                ReadCloud(in, holding, cloud.cloud);
                parts.point_clouds.push_back(std::move(cloud));
                break;
            }
            case Tag::Skeleton: {
                ai_utils::HeldSkeleton skeleton;
                ReadSkeleton(in, holding, skeleton);
                parts.skeletons.emplace_back(std::move(skeleton));
                break;
            }
            case Tag::Action: {
                ai_utils::HeldAction action;
                ReadAction(in, holding, action);
                parts.actions.emplace_back(std::move(action));
                break;
            }
            default:
                Refuse("holds a part of unknown kind " + std::to_string(tag));
            }
        }
    } catch (const Refused& refused) {
        parts = ImportedParts();
        return "the model reader's answer " + refused.problem;
    } catch (const std::bad_alloc&) {
        parts = ImportedParts();
        return "there is not enough memory for what the model reader sent";
    } catch (const std::exception& error) {
        parts = ImportedParts();
        return std::string("the model reader's answer cannot be read: ") + error.what();
    }
}

}  // namespace zolt::worker
