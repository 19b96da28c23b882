#include "ZOLT/src/io/worker/host/ImportRecord.h"
#include "ImportRecordTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SampleModelsTestSupport.h"
#include "SkeletonCompare.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/worker/host/PictureRecord.h"
#include "ZOLT/src/io/worker/protocol/Frame.h"
#include "ZOLT/src/io/worker/protocol/PipeSource.h"

// The import record round trip over the sample models of Debian's assimp-testmodels package, and the
// reader's refusal of records that lie.
namespace {

namespace fs = std::filesystem;

using ai_utils::ImportedParts;

fs::path FindModels() { return zolt::testing::FindSampleModels(); }

std::vector<fs::path> SampleFiles(const fs::path& models) { return zolt::testing::SampleModelFiles(models, false); }

std::string Write(const ImportedParts& parts)
{
    std::string bytes;
    EXPECT_TRUE(zolt::worker::WriteImportRecord(parts, [&bytes](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        return true;
    }));
    return bytes;
}

using skeleton_test::ExpectSameBones;
using skeleton_test::SameBits;

// Every value bit for bit (NaN included), capacities too.
void ExpectSameCloud(const zolt::PointCloud& a, const zolt::PointCloud& b)
{
    ASSERT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(a.GetCapacity(), b.GetCapacity());
    EXPECT_EQ(a.HasSpace(), b.HasSpace());
    ASSERT_EQ(a.GetProperties().size(), b.GetProperties().size());
    for (std::size_t i = 0; i < a.GetProperties().size(); ++i) {
        const zolt::PointCloudProperty& pa = a.GetProperties()[i];
        const zolt::PointCloudProperty& pb = b.GetProperties()[i];
        EXPECT_EQ(pa.key, pb.key);
        EXPECT_EQ(pa.data_type, pb.data_type);
        ASSERT_EQ(pa.element_size, pb.element_size);
        const std::size_t bytes = std::size_t{a.GetSize()} * pa.element_size;
        if (bytes > 0) {
            EXPECT_EQ(std::memcmp(pa.data, pb.data, bytes), 0) << pa.key;
        }
    }
}

template <typename Value>
void ExpectSameTrack(const zolt::Interpolator<Value>& a, const zolt::Interpolator<Value>& b)
{
    ASSERT_EQ(a.keyframes.size(), b.keyframes.size());
    for (std::size_t i = 0; i < a.keyframes.size(); ++i) {
        EXPECT_TRUE(SameBits(a.keyframes[i].time, b.keyframes[i].time));
        EXPECT_TRUE(SameBits(a.keyframes[i].value, b.keyframes[i].value));
    }
}

void ExpectSamePicture(const std::shared_ptr<const zolt::Image>& a, const std::shared_ptr<const zolt::Image>& b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a == nullptr) return;
    ASSERT_EQ(a->GetWidth(), b->GetWidth());
    ASSERT_EQ(a->GetHeight(), b->GetHeight());
    EXPECT_EQ(a->GetChannelCount(), b->GetChannelCount());
    for (int y = 0; y < a->GetHeight(); ++y) {
        for (int x = 0; x < a->GetWidth(); ++x) ASSERT_EQ(a->GetPixel(x, y), b->GetPixel(x, y)) << x << ", " << y;
    }
}

void ExpectSameParts(const ImportedParts& a, const ImportedParts& b)
{
    ASSERT_EQ(a.materials.size(), b.materials.size());
    // Pictures shared between materials stay shared.
    std::map<const zolt::Image*, const zolt::Image*> picture_of;
    for (std::size_t i = 0; i < a.materials.size(); ++i) {
        SCOPED_TRACE("material " + std::to_string(i));
        for (auto slot : {zolt::MaterialColors::Ambient, zolt::MaterialColors::Diffuse, zolt::MaterialColors::Specular}) {
            EXPECT_EQ(a.materials[i].GetMaterialColor(slot), b.materials[i].GetMaterialColor(slot));
        }
        EXPECT_EQ(a.materials[i].GetMaterialShininess(), b.materials[i].GetMaterialShininess());
        for (auto slot : {zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap,
                          zolt::MaterialTextures::DisplacementMap}) {
            EXPECT_EQ(a.materials[i].GetTextureFile(slot), b.materials[i].GetTextureFile(slot));
            const auto pa = a.MaterialOf(i).GetEmbeddedTexture(slot);
            const auto pb = b.MaterialOf(i).GetEmbeddedTexture(slot);
            ExpectSamePicture(pa, pb);
            if (pa != nullptr) {
                const auto known = picture_of.emplace(pa.get(), pb.get()).first;
                EXPECT_EQ(known->second, pb.get());
            }
        }
    }
    ASSERT_EQ(a.meshes.Size(), b.meshes.Size());
    for (std::size_t i = 0; i < a.meshes.Size(); ++i) {
        SCOPED_TRACE("mesh " + std::string(a.meshes.NameOf(i)));
        EXPECT_EQ(a.meshes.NameOf(i), b.meshes.NameOf(i));
        EXPECT_EQ(a.meshes.MaterialIndexOf(i), b.meshes.MaterialIndexOf(i));
        const zolt::Mesh mesh_a = a.meshes.Build(i);
        const zolt::Mesh mesh_b = b.meshes.Build(i);
        ASSERT_NE(mesh_b.points, nullptr);
        ASSERT_NE(mesh_b.triangulation, nullptr);
        ExpectSameCloud(*mesh_a.points, *mesh_b.points);
        ExpectSameCloud(a.meshes.BuildPoints(i), b.meshes.BuildPoints(i));
        const auto& faces_a = mesh_a.triangulation->GetFaces();
        const auto& faces_b = mesh_b.triangulation->GetFaces();
        EXPECT_EQ(faces_a, faces_b);
        EXPECT_EQ(faces_a.capacity(), faces_b.capacity());
    }
    ASSERT_EQ(a.point_clouds.size(), b.point_clouds.size());
    for (std::size_t i = 0; i < a.point_clouds.size(); ++i) {
        EXPECT_EQ(a.point_clouds[i].name, b.point_clouds[i].name);
        EXPECT_EQ(a.point_clouds[i].material_index, b.point_clouds[i].material_index);
        ExpectSameCloud(a.point_clouds[i].cloud, b.point_clouds[i].cloud);
    }
    ASSERT_EQ(a.skeletons.size(), b.skeletons.size());
    for (std::size_t i = 0; i < a.skeletons.size(); ++i) {
        SCOPED_TRACE("skeleton " + a.skeletons[i].GetName());
        EXPECT_EQ(a.skeletons[i].GetName(), b.skeletons[i].GetName());
        zolt::Skeleton bind_a, bind_b;
        a.skeletons[i].CopyTo(bind_a);
        b.skeletons[i].CopyTo(bind_b);
        ExpectSameBones(bind_a, bind_b);
        // The bind pose as well.
        bind_a.ApplyBindpose();
        bind_b.ApplyBindpose();
        ExpectSameBones(bind_a, bind_b);
    }
    ASSERT_EQ(a.actions.size(), b.actions.size());
    for (std::size_t i = 0; i < a.actions.size(); ++i) {
        zolt::SkeletonAction x, y;
        a.actions[i].CopyTo(x);
        b.actions[i].CopyTo(y);
        SCOPED_TRACE("action " + x.name);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.skeleton_name, y.skeleton_name);
        EXPECT_TRUE(SameBits(x.frame_rate, y.frame_rate));
        ExpectSameTrack(x.root_rotation, y.root_rotation);
        ExpectSameTrack(x.root_position, y.root_position);
        ASSERT_EQ(x.bone_channels.size(), y.bone_channels.size());
        for (auto cx = x.bone_channels.begin(), cy = y.bone_channels.begin(); cx != x.bone_channels.end(); ++cx, ++cy) {
            EXPECT_EQ(cx->first, cy->first);
            ExpectSameTrack(cx->second.rotation, cy->second.rotation);
            ExpectSameTrack(cx->second.position, cy->second.position);
            ExpectSameTrack(cx->second.scale, cy->second.scale);
            ExpectSameTrack(cx->second.length, cy->second.length);
        }
    }
}

// What the sample models hold between them, so that the round trip is known to cover every kind of part.
struct Seen {
    bool meshes = false, clouds = false, normals = false, uvs = false, colors = false, texture_files = false,
         pictures = false, skeletons = false, actions = false;
};

void Note(const ImportedParts& parts, Seen& seen)
{
    const auto note_cloud = [&seen](const zolt::PointCloud& cloud) {
        seen.normals |= cloud.HasNormals() && cloud.GetSize() > 0;
        seen.uvs |= cloud.HasProperty(zolt::PointCloud::UVS) && cloud.GetSize() > 0;
        seen.colors |= cloud.HasColors() && cloud.GetSize() > 0;
    };
    for (std::size_t i = 0; i < parts.meshes.Size(); ++i) {
        seen.meshes |= parts.meshes.FaceCountOf(i) > 0;
        note_cloud(parts.meshes.BuildPoints(i));
    }
    for (const auto& cloud : parts.point_clouds) {
        seen.clouds |= cloud.cloud.GetSize() > 0;
        note_cloud(cloud.cloud);
    }
    for (std::size_t i = 0; i < parts.materials.size(); ++i) {
        seen.texture_files |= !parts.materials[i].GetTextureFile(zolt::MaterialTextures::Diffuse).empty();
        seen.pictures |= parts.MaterialOf(i).GetEmbeddedTexture(zolt::MaterialTextures::Diffuse) != nullptr;
    }
    for (const auto& imported : parts.skeletons) {
        zolt::Skeleton skeleton;
        imported.CopyTo(skeleton);
        seen.skeletons |= skeleton.GetBoneCount() > 1;
    }
    seen.actions |= !parts.actions.empty();
}

// A source that hands out a few bytes per call, as a pipe does.
class TricklingSource : public zolt::worker::RecordSource {
public:
    TricklingSource(const std::string& bytes, std::size_t step) : bytes_(bytes), step_(step) {}
    std::size_t Read(void* data, std::size_t size) override
    {
        const std::size_t taken = std::min({size, step_, bytes_.size() - position_});
        std::memcpy(data, bytes_.data() + position_, taken);
        position_ += taken;
        return taken;
    }

private:
    const std::string& bytes_;
    std::size_t step_;
    std::size_t position_ = 0;
};

TEST(ImportRecordTest, SampleModelsComeBackExactly)
{
    const fs::path models = FindModels();
    if (models.empty()) GTEST_SKIP() << "the assimp-testmodels package is not installed";
    Seen seen;
    std::size_t loaded = 0;
    for (const fs::path& file : SampleFiles(models)) {
        SCOPED_TRACE(file.string());
        utils::testing::ScopedLogCapture capture;
        zolt::AssimpImporter importer;
        if (!importer.LoadFile(file.string())) continue;
        ++loaded;
        const ImportedParts& original = importer.GetImportedParts();
        Note(original, seen);
        const std::string record = Write(original);
        ImportedParts copy;
        ASSERT_EQ(zolt::worker::ReadImportRecord(record.data(), record.size(), copy), "");
        ExpectSameParts(original, copy);
        // Read as a pipe gives it, a few bytes at a time.
        TricklingSource trickle(record, 7);
        ImportedParts piped;
        ASSERT_EQ(zolt::worker::ReadImportRecord(trickle, piped), "");
        ExpectSameParts(original, piped);

        // The importer hands out the parts it was given as if it had read the file.
        zolt::AssimpImporter host;
        host.SetImportedParts(std::move(copy), file.string());
        EXPECT_TRUE(host.IsLoaded());
        EXPECT_EQ(host.GetMeshNames(), importer.GetMeshNames());
        EXPECT_EQ(host.GetPointCloudNames(), importer.GetPointCloudNames());
        EXPECT_EQ(host.GetSkeletonNames(), importer.GetSkeletonNames());
        for (std::size_t i = 0; i < host.GetMeshCount(); ++i) {
            zolt::Mesh a, b;
            ASSERT_TRUE(importer.GetMesh(a, i));
            ASSERT_TRUE(host.GetMesh(b, i));
            EXPECT_EQ(a.material->GetTextureFile(zolt::MaterialTextures::Diffuse),
                      b.material->GetTextureFile(zolt::MaterialTextures::Diffuse));
        }
    }
    EXPECT_GE(loaded, 40u);
    EXPECT_TRUE(seen.meshes && seen.clouds && seen.normals && seen.uvs && seen.colors && seen.texture_files &&
                seen.pictures && seen.skeletons && seen.actions);
}

// A mesh whose arrays are large enough to be lent, and a texture path the writer takes a copy of.
ImportedParts LargeParts()
{
    ImportedParts parts;
    parts.materials.emplace_back();
    parts.materials[0].SetTextureFile(zolt::MaterialTextures::Diffuse, std::string(100000, 't') + ".png");
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    zolt::PointCloud& points = *mesh.points;
    points.AddProperty(zolt::PointCloud::NORMALS, zolt::DataType::Vec3);
    constexpr std::uint32_t SIDE = 200;
    points.Resize(SIDE * SIDE);
    for (std::uint32_t i = 0; i < SIDE * SIDE; ++i) {
        points.GetPositions()[i] = glm::vec3(float(i % SIDE), float(i / SIDE), 0.5f * float(i % 7));
        points.GetNormals()[i] = glm::vec3(0.0f, 0.0f, 1.0f);
    }
    std::vector<glm::uvec3> faces;
    for (std::uint32_t y = 0; y + 1 < SIDE; ++y) {
        for (std::uint32_t x = 0; x + 1 < SIDE; ++x) {
            const std::uint32_t corner = y * SIDE + x;
            faces.emplace_back(corner, corner + 1, corner + SIDE);
            faces.emplace_back(corner + 1, corner + SIDE + 1, corner + SIDE);
        }
    }
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces(faces);
    parts.meshes.Add("grid", 0, std::move(mesh));
    return parts;
}

// The worker lends the parts' own arrays to its pipe, in order with the rest of the record; what the writer
// copies (a texture path, a name) is never lent, as the copy is gone before the host reads it.
TEST(ImportRecordTest, OnlyThePartsOwnArraysAreLentInTheirPlace)
{
    const ImportedParts parts = LargeParts();
    const std::string plain = Write(parts);
    std::string together;
    std::vector<std::pair<const void*, std::size_t>> lent;
    ASSERT_TRUE(zolt::worker::WriteImportRecord(
        parts,
        [&](const void* data, std::size_t size) {
            together.append(static_cast<const char*>(data), size);
            return true;
        },
        [&](const void* data, std::size_t size) {
            lent.emplace_back(data, size);
            together.append(static_cast<const char*>(data), size);
            return true;
        }));
    EXPECT_EQ(together, plain);
    // A large mesh keeps its own arrays, which the table hands out shared.
    const zolt::Mesh mesh = parts.meshes.Build(0);
    const zolt::PointCloud& points = *mesh.points;
    const auto& faces = mesh.triangulation->GetFaces();
    const std::vector<std::pair<const void*, std::size_t>> arrays = {
        {points.GetPositions(), points.GetSize() * sizeof(glm::vec3)},
        {points.GetNormals(), points.GetSize() * sizeof(glm::vec3)},
        {faces.data(), faces.size() * sizeof(glm::uvec3)}};
    EXPECT_EQ(lent, arrays);
}

// Lent bytes cross a pipe as they lie, which holds them until they are read; where the output is a file,
// they are written to it.
TEST(ImportRecordTest, LentBytesArriveThroughAPipeOrAFile)
{
    std::string bytes(3u << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string received;
    std::thread reader([&] {
        char chunk[1 << 16];
        for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;) received.append(chunk, std::size_t(got));
    });
    {
        zolt::worker::PipeSink sink(ends[1]);
        EXPECT_TRUE(sink.Write("head", 4));
        EXPECT_TRUE(sink.Lend(bytes.data(), bytes.size()));
        EXPECT_TRUE(sink.Write("tail", 4));
        EXPECT_TRUE(sink.Flush());
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_TRUE(received == "head" + bytes + "tail");

    // Lent pages are the pipe's until the reader has taken their last byte.
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_GE(::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20), 1 << 20);
    {
        zolt::worker::PipeSink sink(ends[1]);
        EXPECT_FALSE(sink.HoldsLentPages());
        const std::size_t lent = 256u << 10;
        ASSERT_TRUE(sink.Lend(bytes.data(), lent));
        EXPECT_TRUE(sink.HoldsLentPages());
        std::string taken(lent, '\0');
        ASSERT_EQ(::read(ends[0], taken.data(), lent - 1), static_cast<ssize_t>(lent - 1));
        EXPECT_TRUE(sink.HoldsLentPages());
        ASSERT_EQ(::read(ends[0], taken.data() + lent - 1, 1), 1);
        EXPECT_FALSE(sink.HoldsLentPages());
        EXPECT_TRUE(taken == bytes.substr(0, lent));
    }
    ::close(ends[0]);
    ::close(ends[1]);

    const fs::path file = fs::temp_directory_path() / ("zolt_lent_" + std::to_string(::getpid()));
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
        zolt::worker::PipeSink sink(fd);
        EXPECT_TRUE(sink.Lend(bytes.data(), bytes.size()));
        EXPECT_TRUE(sink.Flush());
        EXPECT_FALSE(sink.HoldsLentPages());
    }
    ::close(fd);
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    EXPECT_TRUE(written == bytes);
}

// A model large enough that the worker lends its arrays to the pipe arrives exactly as the same import
// in this process makes it.
TEST(ImportRecordTest, AModelThroughTheWorkerIsTheImportInProcess)
{
    std::string obj;
    constexpr int SIDE = 300;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            obj += "v " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string((x * y) % 5) + "\n";
        }
    }
    for (int y = 0; y + 1 < SIDE; ++y) {
        for (int x = 0; x + 1 < SIDE; ++x) {
            const int corner = y * SIDE + x + 1;
            obj += "f " + std::to_string(corner) + " " + std::to_string(corner + 1) + " " + std::to_string(corner + SIDE) + "\n";
            obj += "f " + std::to_string(corner + 1) + " " + std::to_string(corner + SIDE + 1) + " " +
                   std::to_string(corner + SIDE) + "\n";
        }
    }
    const fs::path file = fs::temp_directory_path() / ("zolt_worker_grid_" + std::to_string(::getpid()) + ".obj");
    std::ofstream(file) << obj;
    zolt::AssimpImporter through_worker;
    zolt::AssimpImporter in_process;
    const bool worker_loaded = through_worker.LoadFile(file.string());
    const bool process_loaded = in_process.LoadFileInProcess(file.string());
    fs::remove(file);
    ASSERT_TRUE(worker_loaded);
    ASSERT_TRUE(process_loaded);
    ASSERT_EQ(through_worker.GetImportedParts().meshes.Size(), 1u);
    EXPECT_GE(through_worker.GetImportedParts().meshes.FaceCountOf(0), 170000u);
    ExpectSameParts(in_process.GetImportedParts(), through_worker.GetImportedParts());
}

// Records built byte by byte from the layout, so that each case shows which value lies.
class Bytes {
public:
    template <typename T>
    Bytes& Put(const T& value)
    {
        data_.append(reinterpret_cast<const char*>(&value), sizeof(T));
        return *this;
    }
    Bytes& U8(std::uint8_t value) { return Put(value); }
    Bytes& U16(std::uint16_t value) { return Put(value); }
    Bytes& U32(std::uint32_t value) { return Put(value); }
    Bytes& U64(std::uint64_t value) { return Put(value); }
    Bytes& F32(float value) { return Put(value); }
    Bytes& Floats(std::initializer_list<float> values)
    {
        for (float value : values) F32(value);
        return *this;
    }
    Bytes& Text(const std::string& text)
    {
        U32(static_cast<std::uint32_t>(text.size()));
        data_ += text;
        return *this;
    }
    Bytes& Raw(const std::string& bytes)
    {
        data_ += bytes;
        return *this;
    }
    const std::string& Get() const { return data_; }

private:
    std::string data_;
};

enum Tag : std::uint8_t { End = 0, Picture = 1, Material = 2, Mesh = 3, Cloud = 4, Skeleton = 5, Action = 6 };
constexpr std::uint32_t NO_INDEX = 0xFFFFFFFFu;
constexpr std::uint8_t VEC3 = 2, VEC2 = 3, COLOR3F = 4, FLOAT = 1;
const float NaN = std::numeric_limits<float>::quiet_NaN();

Bytes Header() { return Bytes().Raw("ZOLTREC").U8(1); }

// A cloud of three points with positions and normals (0, 0, 1), but for one component of the first normal.
Bytes& ThreePoints(Bytes& b, float first_normal_value = 0.0f, int component = 0)
{
    b.U32(3).U8(2).Text("positions").U8(VEC3).Text("normals").U8(VEC3);
    b.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
    std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    normals[static_cast<std::size_t>(component)] = first_normal_value;
    for (float value : normals) b.F32(value);
    return b;
}

Bytes MeshRecord(std::uint64_t faces, std::vector<std::uint32_t> indices)
{
    Bytes b = Header();
    b.U8(Mesh).Text("m").U32(0);
    ThreePoints(b).U64(faces);
    for (std::uint32_t index : indices) b.U32(index);
    return b.U8(End);
}

// A mesh "m" of `vertices` points (positions alone) and the given faces.
Bytes PlainMesh(std::uint32_t vertices, const std::vector<glm::uvec3>& faces)
{
    Bytes b = Header();
    b.U8(Mesh).Text("m").U32(0).U32(vertices).U8(1).Text("positions").U8(VEC3);
    for (std::uint32_t i = 0; i < vertices; ++i) b.Floats({float(i), 0, 0});
    b.U64(faces.size());
    for (const glm::uvec3& face : faces) b.U32(face.x).U32(face.y).U32(face.z);
    return b.U8(End);
}

Bytes MaterialRecord(const std::string& file, std::uint32_t picture)
{
    Bytes b = Header();
    b.U8(Picture).U16(1).U16(1).U8(4).U32(0xFF0000FFu);
    b.U8(Material).U32(0x01020304u).U32(0x05060708u).U32(0x090A0B0Cu).U32(60);
    b.Text(file).U32(picture).Text("").U32(NO_INDEX).Text("").U32(NO_INDEX);
    return b.U8(End);
}

// A root transform as an identity matrix gives it.
Bytes& IdentityRoot(Bytes& b)
{
    b.Floats({0, 0, 0}).Floats({0, 0, 0, 1}).Floats({1, 1, 1});
    return b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

// Radii, when the bits ask for them, of 0.5.
Bytes& BoneEntry(Bytes& b, const std::string& name, std::uint32_t parent, std::uint8_t radii = 0)
{
    b.Text(name).U32(parent).Floats({0, 1, 0}).Floats({0, 0, 0, 1}).Floats({1, 1, 1}).F32(1.0f).U8(radii);
    if ((radii & 1) != 0) b.F32(0.5f);
    if ((radii & 2) != 0) b.F32(0.5f);
    return b;
}

Bytes SkeletonRecord(std::uint32_t second_parent, const std::string& second_name = "b", std::uint8_t radii = 0)
{
    Bytes b = Header();
    b.U8(Skeleton).Text("s");
    IdentityRoot(b).U32(2);
    BoneEntry(b, "a", NO_INDEX);
    BoneEntry(b, second_name, second_parent, radii);
    return b.U8(End);
}

// An action with one bone channel whose position keys are at the given times.
Bytes ActionRecord(float frame_rate, std::vector<float> times, const std::string& second_channel = "")
{
    Bytes b = Header();
    b.U8(Action).Text("walk").Text("s").F32(frame_rate);
    b.U64(0).U64(0);  // root tracks
    b.U32(second_channel.empty() ? 1 : 2).Text("a");
    b.U64(0).U64(times.size());
    for (float time : times) b.Floats({0, 0, 0}).F32(time);
    b.U64(0).U64(0);
    if (!second_channel.empty()) b.Text(second_channel).U64(0).U64(0).U64(0).U64(0);
    return b.U8(End);
}

std::string Read(const std::string& record, ImportedParts& parts)
{
    return zolt::worker::ReadImportRecord(record.data(), record.size(), parts);
}

// A mesh of `vertices` points with the given properties after its positions, every value its own, and
// `faces` faces running round its points; each array as large as its contents.
zolt::Mesh TableMesh(std::uint32_t vertices, std::uint32_t faces,
                     const std::vector<std::pair<std::string, zolt::DataType>>& properties)
{
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    for (const auto& [key, type] : properties) mesh.points->AddProperty(key, type);
    mesh.points->Resize(vertices);
    float value = 0.5f;
    for (const zolt::PointCloudProperty& property : mesh.points->GetProperties()) {
        auto* data = static_cast<float*>(property.data);
        for (std::size_t i = 0; i < vertices * property.element_size / sizeof(float); ++i) data[i] = value++;
    }
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    std::vector<glm::uvec3>& list = mesh.triangulation->GetFaces();
    list.reserve(faces);
    for (std::uint32_t i = 0; i < faces; ++i) list.emplace_back(i % vertices, (i + 1) % vertices, (i + 2) % vertices);
    return mesh;
}

// Meshes are held in a table, small ones in its shared arrays and large ones in objects of their own: each
// comes back as it was given, from the table, through a record (whose bytes, written again, are the same)
// and from the importer, whose hand-outs of a mesh share its parts; a large mesh keeps the import's own.
TEST(ImportRecordTest, MeshesComeBackExactlyThroughARecord)
{
    using zolt::DataType;
    constexpr std::uint64_t SHARED = ai_utils::HeldMeshes::SHARED_ARRAY_BYTES;
    const std::vector<std::pair<std::string, DataType>> every = {{"normals", DataType::Vec3},
                                                                 {"colors", DataType::Color3f},
                                                                 {"uvs", DataType::Vec2},
                                                                 {"intensities", DataType::Float},
                                                                 {"weights", DataType::Vec4}};
    const std::vector<std::pair<std::string, DataType>> uvs = {{"uvs", DataType::Vec2}};
    // 110 points of positions and uvs (20 bytes each) and faces up to the shared arrays' limit.
    constexpr std::uint32_t UV_POINTS = 110;
    constexpr std::uint64_t UV_POINT_BYTES = UV_POINTS * (sizeof(glm::vec3) + sizeof(glm::vec2));
    static_assert((SHARED - UV_POINT_BYTES) % sizeof(glm::uvec3) == 0, "faces end at the limit");
    constexpr auto FACES_AT_LIMIT = static_cast<std::uint32_t>((SHARED - UV_POINT_BYTES) / sizeof(glm::uvec3));
    constexpr auto POINTS_PAST_LIMIT = static_cast<std::uint32_t>(SHARED / sizeof(glm::vec3) + 1);
    struct Case {
        const char* kind;
        std::string name;
        std::uint32_t material_index;
        std::uint32_t vertices;
        std::uint32_t faces;
        std::vector<std::pair<std::string, DataType>> properties;
        bool apart;
    };
    const Case cases[] = {
        {"empty", "", 0, 0, 0, {}, false},
        {"with faces", "faces", 0, 4, 2, {}, false},
        {"every point property", "every", 1, 5, 3, every, false},
        {"arrays at the limit", "at limit", 0, UV_POINTS, FACES_AT_LIMIT, uvs, false},
        {"one face past the limit", "past limit", 1, UV_POINTS, FACES_AT_LIMIT + 1, uvs, true},
        {"points past the limit", "many points", 0, POINTS_PAST_LIMIT, 0, {}, true},
        {"long name", std::string(70000, 'n'), 0, 3, 1, {}, false},
        {"material past the materials", "no material", 7, 3, 1, every, false},
    };
    ImportedParts parts;
    parts.materials.resize(2);
    parts.materials[1].SetMaterialShininess(77);
    std::vector<zolt::Mesh> given;
    for (const Case& c : cases) {
        given.push_back(TableMesh(c.vertices, c.faces, c.properties));
        parts.meshes.Add(c.name, c.material_index, given.back());
    }
    const std::string record = Write(parts);
    ImportedParts read;
    ASSERT_EQ(Read(record, read), "");
    EXPECT_EQ(Write(read), record);
    ExpectSameParts(parts, read);
    zolt::AssimpImporter importer;
    importer.SetImportedParts(std::move(read), "meshes.obj");
    ASSERT_EQ(importer.GetMeshCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(parts.meshes.NameOf(i), c.name);
        EXPECT_EQ(importer.GetMeshNames().at(i), c.name);
        EXPECT_EQ(parts.meshes.MaterialIndexOf(i), c.material_index);
        const zolt::Mesh held = parts.meshes.Build(i);
        ExpectSameCloud(*held.points, *given[i].points);
        EXPECT_EQ(held.triangulation->GetFaces(), given[i].triangulation->GetFaces());
        EXPECT_EQ(held.points == given[i].points, c.apart);
        zolt::Mesh first, second;
        ASSERT_TRUE(importer.GetMesh(first, i));
        ASSERT_TRUE(importer.GetMesh(second, i));
        ExpectSameCloud(*first.points, *given[i].points);
        EXPECT_EQ(first.triangulation->GetFaces(), given[i].triangulation->GetFaces());
        EXPECT_EQ(first.material->GetMaterialShininess(), c.material_index == 1 ? 77u : zolt::MaterialModel().GetMaterialShininess());
        zolt::PointCloud points;
        ASSERT_TRUE(importer.GetMeshPoints(points, i));
        ExpectSameCloud(points, *given[i].points);
        // Every hand-out shares the mesh's parts, and what one changes the others see.
        EXPECT_EQ(first.points, second.points);
        EXPECT_EQ(first.triangulation, second.triangulation);
        if (c.vertices == 0) continue;
        first.points->GetPositions()[0] = glm::vec3(-7.0f);
        ASSERT_TRUE(importer.GetMeshPoints(points, i));
        EXPECT_EQ(points.GetPositions()[0], glm::vec3(-7.0f));
    }
    // A property of a width the table does not keep by its type keeps its mesh apart, whole.
    zolt::Mesh raw = TableMesh(3, 1, {});
    raw.points->AddProperty("raw", std::uint64_t{8});
    ai_utils::HeldMeshes held;
    held.Add("raw", 0, raw);
    EXPECT_EQ(held.Build(0).points, raw.points);
}

// A picture of the given sides and channels, as a decoder leaves it: every pixel its own, the bytes past its
// channels zero.
std::shared_ptr<const zolt::Image> ChannelPicture(std::uint16_t width, std::uint16_t height, std::uint8_t channels)
{
    std::vector<zolt::Color4b> pixels(std::size_t{width} * height, zolt::Color4b(0, 0, 0, 0));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint8_t value[4] = {std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(i * 7), 255};
        std::copy(value, value + channels, pixels[i].GetPtr());
    }
    return ai_utils::HeldPictures::MakeImage({width, height, channels, pixels.data()});
}

// Pictures are held in a table, small ones in its shared array and large ones in images of their own: each
// comes back as it was given through a record (whose bytes, written again, are the same) and from the
// importer, where every hand-out of every material that shows a picture shares one image, from any thread.
TEST(ImportRecordTest, PicturesComeBackExactlyThroughARecord)
{
    using Slot = zolt::MaterialTextures;
    constexpr auto SHARED_PIXELS =
        static_cast<std::uint16_t>(ai_utils::HeldPictures::SHARED_PIXEL_BYTES / sizeof(zolt::Color4b));
    struct Case {
        const char* kind;
        std::uint16_t width;
        std::uint16_t height;
        std::uint8_t channels;
        // The materials that show it, each in one slot.
        std::vector<std::pair<std::size_t, Slot>> shown_by;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, 4, {{0, Slot::Diffuse}}},
        {"at the shared array's limit", 32, SHARED_PIXELS / 32, 3, {{1, Slot::NormalMap}}},
        {"one pixel past the limit", SHARED_PIXELS + 1, 1, 1, {{2, Slot::Diffuse}}},
        {"shown by several materials", 2, 3, 2, {{1, Slot::Diffuse}, {3, Slot::DisplacementMap}, {4, Slot::Diffuse}}},
        {"shown by no material", 5, 1, 4, {}},
    };
    constexpr std::size_t MATERIALS = 5;
    ImportedParts parts;
    parts.materials.resize(MATERIALS);
    parts.material_pictures.resize(MATERIALS);
    std::vector<std::shared_ptr<const zolt::Image>> given;
    for (const Case& c : cases) {
        given.push_back(ChannelPicture(c.width, c.height, c.channels));
        const std::uint32_t place = parts.pictures.AddApart(given.back());
        for (const auto& [material, slot] : c.shown_by) parts.material_pictures[material][slot] = place;
    }
    for (std::size_t i = 0; i < MATERIALS; ++i) parts.meshes.Add("m" + std::to_string(i), i, TableMesh(3, 1, {}));
    const std::string record = Write(parts);
    ImportedParts read;
    ASSERT_EQ(Read(record, read), "");
    EXPECT_EQ(Write(read), record);
    ExpectSameParts(parts, read);
    ASSERT_EQ(read.pictures.Size(), std::size(cases));

    zolt::AssimpImporter importer;
    importer.SetImportedParts(std::move(read), "pictures.obj");
    // Each thread hands out every mesh, whose material shows its pictures, before any other hand-out.
    std::vector<std::vector<zolt::Mesh>> handed(4, std::vector<zolt::Mesh>(MATERIALS));
    std::vector<std::thread> threads;
    for (std::vector<zolt::Mesh>& meshes : handed) {
        threads.emplace_back([&importer, &meshes] {
            for (std::size_t i = 0; i < meshes.size(); ++i) importer.GetMesh(meshes[i], i);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(parts.pictures.Build(static_cast<std::uint32_t>(i)), given[i]);
        const zolt::Image* shared = nullptr;
        for (const auto& [material, slot] : c.shown_by) {
            zolt::Mesh again;
            ASSERT_TRUE(importer.GetMesh(again, material));
            for (const zolt::Mesh* mesh : {&handed[0][material], &handed[3][material], &again}) {
                ASSERT_NE(mesh->material, nullptr);
                const auto picture = mesh->material->GetEmbeddedTexture(slot);
                ExpectSamePicture(picture, given[i]);
                if (shared == nullptr) shared = picture.get();
                EXPECT_EQ(picture.get(), shared);
            }
        }
    }
    for (std::size_t i = 0; i < MATERIALS; ++i) {
        for (std::size_t t = 1; t < handed.size(); ++t) {
            for (const Slot slot : {Slot::Diffuse, Slot::NormalMap, Slot::DisplacementMap}) {
                EXPECT_EQ(handed[t][i].material->GetEmbeddedTexture(slot), handed[0][i].material->GetEmbeddedTexture(slot));
            }
        }
    }
    EXPECT_EQ(handed[0][0].material->GetEmbeddedTexture(Slot::NormalMap), nullptr);
}

TEST(ImportRecordTest, SoundHandBuiltRecordsRead)
{
    const Bytes cases[] = {MeshRecord(1, {0, 1, 2}), MaterialRecord("", 0), SkeletonRecord(0, "b", 3),
                           ActionRecord(30.0f, {0.0f, 1.0f, 1.0f, INFINITY})};
    for (const Bytes& record : cases) {
        ImportedParts parts;
        EXPECT_EQ(Read(record.Get(), parts), "");
    }
    ImportedParts parts;
    ASSERT_EQ(Read(SkeletonRecord(0, "b", 3).Get(), parts), "");
    zolt::Skeleton skeleton;
    parts.skeletons.at(0).CopyTo(skeleton);
    const zolt::Bone* bone = skeleton.GetBone("b");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->GetParent()->GetName(), "a");
    EXPECT_TRUE(bone->HasProperty(zolt::Bone::HeadRadius));
    ASSERT_EQ(Read(MaterialRecord("", 0).Get(), parts), "");
    const auto picture = parts.MaterialOf(0).GetEmbeddedTexture(zolt::MaterialTextures::Diffuse);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetPixel(0, 0), zolt::Color4b(0xFF, 0, 0, 0xFF));
    EXPECT_EQ(parts.materials[0].GetMaterialColor(zolt::MaterialColors::Ambient), zolt::Color4b(4, 3, 2, 1));
}

TEST(ImportRecordTest, RecordCutAnywhereIsRefused)
{
    const Bytes records[] = {MeshRecord(1, {0, 1, 2}), MaterialRecord("", 0), SkeletonRecord(0, "b", 3),
                             ActionRecord(30.0f, {0.0f, 1.0f})};
    for (const Bytes& record : records) {
        const std::string& bytes = record.Get();
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            ImportedParts parts;
            const std::string problem = zolt::worker::ReadImportRecord(bytes.data(), size, parts);
            ASSERT_EQ(problem, "the model reader's answer is cut short") << "at " << size;
            EXPECT_TRUE(parts.meshes.Empty() && parts.materials.empty() && parts.skeletons.empty() &&
                        parts.actions.empty());
        }
    }
}

TEST(ImportRecordTest, LyingRecordsAreRefusedWithTheReason)
{
    // A texture file's name is a name only: the host looks at the file as it opens it from the model's
    // folder, so that the reader neither names the host's files for the reader nor looks them up itself.
    const std::string host_file = "/proc/self/fd/0";
    struct Case {
        const char* name;
        std::string record;
        std::string problem;  // empty: the record reads
    };
    Bytes unknown_layout = Header();
    unknown_layout.U8(Cloud).Text("c").U32(0).U32(1).U8(1).Text("positions").U8(FLOAT).U8(End);
    Bytes raw_property = Header();
    raw_property.U8(Cloud).Text("c").U32(0).U32(0).U8(2).Text("positions").U8(VEC3).Text("x").U8(0).U8(End);
    Bytes normals_as_floats = Header();
    normals_as_floats.U8(Cloud).Text("c").U32(0).U32(0).U8(2).Text("positions").U8(VEC3).Text("normals").U8(FLOAT);
    Bytes colors_as_uvs = Header();
    colors_as_uvs.U8(Cloud).Text("c").U32(0).U32(0).U8(2).Text("positions").U8(VEC3).Text("colors").U8(VEC2);
    Bytes uvs_first = Header();
    uvs_first.U8(Cloud).Text("c").U32(0).U32(0).U8(1).Text("uvs").U8(VEC2).U8(End);
    Bytes twice = Header();
    twice.U8(Cloud).Text("c").U32(0).U32(0).U8(3).Text("positions").U8(VEC3).Text("colors").U8(COLOR3F);
    twice.Text("colors").U8(COLOR3F).U8(End);
    Bytes no_properties = Header();
    no_properties.U8(Cloud).Text("c").U32(0).U32(0).U8(0).U8(End);
    Bytes nan_normal = Header();
    nan_normal.U8(Cloud).Text("c").U32(0);
    ThreePoints(nan_normal, NaN).U8(End);
    Bytes nan_normal_y = Header();
    nan_normal_y.U8(Cloud).Text("c").U32(0);
    ThreePoints(nan_normal_y, NaN, 1).U8(End);
    Bytes nan_normal_z = Header();
    nan_normal_z.U8(Cloud).Text("c").U32(0);
    ThreePoints(nan_normal_z, NaN, 2).U8(End);
    Bytes infinite_normal = Header();
    infinite_normal.U8(Cloud).Text("c").U32(0);
    ThreePoints(infinite_normal, INFINITY).U8(End);
    Bytes nan_position = Header();
    nan_position.U8(Cloud).Text("c").U32(7).U32(1).U8(1).Text("positions").U8(VEC3).Floats({NaN, 0, 0}).U8(End);
    Bytes long_name = Header();
    long_name.U8(Mesh).U32(0xFFFFFFFFu);
    // Names up to 1 MiB read; one byte more is refused before its bytes are taken.
    Bytes longest_name = Header();
    longest_name.U8(Mesh).Text(std::string(1u << 20, 'n')).U32(0);
    ThreePoints(longest_name).U64(0).U8(End);
    Bytes name_past_longest = Header();
    name_past_longest.U8(Mesh).Text(std::string((1u << 20) + 1, 'n'));
    Bytes empty_picture = Header();
    empty_picture.U8(Picture).U16(0).U16(5).U8(4).U8(End);
    Bytes huge_picture = Header();
    huge_picture.U8(Picture).U16(65535).U16(65535).U8(4).U8(End);
    Bytes five_channels = Header();
    five_channels.U8(Picture).U16(1).U16(1).U8(5).U32(0).U8(End);
    Bytes picture_after_material = Header();
    picture_after_material.U8(Material).U32(0).U32(0).U32(0).U32(0);
    picture_after_material.Text("").U32(0).Text("").U32(NO_INDEX).Text("").U32(NO_INDEX);
    picture_after_material.U8(Picture).U16(1).U16(1).U8(4).U32(0).U8(End);
    Bytes nan_mesh_normal = Header();
    nan_mesh_normal.U8(Mesh).Text("m").U32(0);
    ThreePoints(nan_mesh_normal, NaN, 1).U64(0).U8(End);
    // Meshes kept apart by their points, and by their faces.
    const std::uint32_t many_points = ai_utils::HeldMeshes::SHARED_ARRAY_BYTES / sizeof(glm::vec3) + 1;
    std::vector<glm::uvec3> many_triangles(ai_utils::HeldMeshes::SHARED_ARRAY_BYTES / sizeof(glm::uvec3), {0, 1, 2});
    many_triangles.emplace_back(2, 0, 2);
    Bytes many_faces = Header();
    many_faces.U8(Mesh).Text("m").U32(0);
    ThreePoints(many_faces).U64(std::uint64_t{1} << 40);
    const Case cases[] = {
        {"sound mesh", MeshRecord(1, {0, 1, 2}).Get(), ""},
        {"material index past the materials is kept, as the import keeps it", MeshRecord(0, {}).Get(), ""},
        {"NaN position kept, as a file may give it", nan_position.Get(), ""},
        {"wrong magic", Bytes().Raw("ZOLTRED").U8(1).U8(End).Get(), "is not an import record"},
        {"other version", Bytes().Raw("ZOLTREC").U8(2).U8(End).Get(), "is an import record of version 2, not 1"},
        {"unknown tag", Header().U8(9).Get(), "holds a part of unknown kind 9"},
        {"bytes after the end", Header().U8(End).U8(0).Get(), "has 1 bytes after its end"},
        {"first corner past the vertices", MeshRecord(1, {3, 0, 1}).Get(),
         "names a vertex past the 3 vertices of mesh \"m\""},
        {"second corner past the vertices", MeshRecord(1, {0, 3, 1}).Get(),
         "names a vertex past the 3 vertices of mesh \"m\""},
        {"third corner past the vertices", MeshRecord(1, {0, 1, 3}).Get(),
         "names a vertex past the 3 vertices of mesh \"m\""},
        {"face repeating a vertex", MeshRecord(1, {0, 2, 0}).Get(), "holds a face repeating a vertex in mesh \"m\""},
        {"face count beyond a mesh", many_faces.Get(), "gives mesh \"m\" more faces than a mesh holds"},
        {"NaN normal of a mesh", nan_mesh_normal.Get(), "holds a normal that is not a finite vector"},
        {"corner past the vertices of a mesh of many points", PlainMesh(many_points, {{0, many_points, 1}}).Get(),
         "names a vertex past the " + std::to_string(many_points) + " vertices of mesh \"m\""},
        {"face repeating a vertex in a mesh of many faces", PlainMesh(3, many_triangles).Get(),
         "holds a face repeating a vertex in mesh \"m\""},
        {"face count lying high", MeshRecord(2, {0, 1, 2}).Get(), "is cut short"},
        {"positions as floats", unknown_layout.Get(), "gives point property \"positions\" layout 1, which it cannot have"},
        {"raw property", raw_property.Get(), "gives point property \"x\" layout 0, which it cannot have"},
        {"normals as floats", normals_as_floats.Get(), "gives point property \"normals\" layout 1, which it cannot have"},
        {"colors as uvs", colors_as_uvs.Get(), "gives point property \"colors\" layout 3, which it cannot have"},
        {"cloud without positions first", uvs_first.Get(), "holds a point cloud that does not start with its positions"},
        {"property twice", twice.Get(), "gives point property \"colors\" twice"},
        {"no properties", no_properties.Get(), "gives a point cloud 0 properties"},
        {"NaN normal", nan_normal.Get(), "holds a normal that is not a finite vector"},
        {"NaN normal y", nan_normal_y.Get(), "holds a normal that is not a finite vector"},
        {"NaN normal z", nan_normal_z.Get(), "holds a normal that is not a finite vector"},
        {"infinite normal", infinite_normal.Get(), "holds a normal that is not a finite vector"},
        {"name longer than any", long_name.Get(), "holds a name of 4294967295 bytes"},
        {"name of the longest", longest_name.Get(), ""},
        {"name one byte past the longest", name_past_longest.Get(), "holds a name of 1048577 bytes"},
        {"picture without pixels", empty_picture.Get(), "holds a picture of 0 x 5 pixels and 4 channels"},
        {"picture past the decoder's limit", huge_picture.Get(), "holds a picture of 65535 x 65535 pixels and 4 channels"},
        {"picture of five channels", five_channels.Get(), "holds a picture of 1 x 1 pixels and 5 channels"},
        {"material naming a missing picture", MaterialRecord("", 1).Get(), "holds a material naming picture 1 of 1"},
        {"material naming a picture past those before it", picture_after_material.Get(),
         "holds a material naming picture 0 of 0"},
        {"texture name with NUL", MaterialRecord(std::string("a.png\0.jpg", 10), NO_INDEX).Get(),
         "holds a texture file name with a NUL character"},
        {"texture naming a file of the host's", MaterialRecord(host_file, NO_INDEX).Get(), ""},
        {"parent after its child", SkeletonRecord(1).Get(), "gives bone \"b\" parent 1, which does not come before it"},
        {"parent far past the bones", SkeletonRecord(7).Get(), "gives bone \"b\" parent 7, which does not come before it"},
        {"bone named twice", SkeletonRecord(0, "a").Get(), "names bone \"a\" twice in skeleton \"s\""},
        {"unknown bone property", SkeletonRecord(0, "b", 4).Get(), "gives bone \"b\" unknown properties"},
        {"keys out of order", ActionRecord(30.0f, {0.0f, 2.0f, 1.0f}).Get(), "holds animation keys out of time order"},
        {"key at NaN", ActionRecord(30.0f, {0.0f, NaN}).Get(), "holds animation keys out of time order"},
        {"first key at NaN", ActionRecord(30.0f, {NaN}).Get(), "holds animation keys out of time order"},
        {"no frame rate", ActionRecord(0.0f, {}).Get(), "holds an animation without a usable frame rate"},
        {"NaN frame rate", ActionRecord(NaN, {}).Get(), "holds an animation without a usable frame rate"},
        {"infinite frame rate", ActionRecord(INFINITY, {}).Get(), "holds an animation without a usable frame rate"},
        {"channel twice", ActionRecord(30.0f, {}, "a").Get(), "gives bone \"a\" two channels in one animation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        utils::testing::ScopedLogCapture capture;
        ImportedParts parts;
        const std::string problem = Read(c.record, parts);
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(problem, std::string("the model reader's answer ") + c.problem);
            EXPECT_TRUE(parts.meshes.Empty() && parts.point_clouds.empty() && parts.materials.empty() &&
                        parts.pictures.Size() == 0 && parts.skeletons.empty() && parts.actions.empty());
        }
    }
    utils::testing::ScopedLogCapture capture;
    ImportedParts parts;
    ASSERT_EQ(Read(MaterialRecord(host_file, NO_INDEX).Get(), parts), "");
    EXPECT_EQ(parts.materials.at(0).GetTextureFile(zolt::MaterialTextures::Diffuse), host_file);
    EXPECT_EQ(capture.Messages(), std::vector<utils::testing::LoggedMessage>());
}

// A chain of bones, each the child of the one before, placed one up from its parent's tail.
Bytes BoneChain(std::uint32_t count)
{
    Bytes b = Header();
    b.U8(Skeleton).Text("chain");
    IdentityRoot(b).U32(count);
    for (std::uint32_t id = 0; id < count; ++id) BoneEntry(b, "b" + std::to_string(id), id == 0 ? NO_INDEX : id - 1);
    return b.U8(End);
}

Bytes EmptyMeshes(std::uint32_t count)
{
    Bytes b = Header();
    for (std::uint32_t i = 0; i < count; ++i) {
        b.U8(Mesh).Text("").U32(0).U32(0).U8(1).Text("positions").U8(VEC3).U64(0);
    }
    return b.U8(End);
}

// Square pictures, of one pixel unless asked, each pixel its picture's place; the last one a material's.
Bytes TinyPictures(std::uint32_t count, std::uint16_t side = 1)
{
    Bytes b = Header();
    for (std::uint32_t i = 0; i < count; ++i) {
        b.U8(Picture).U16(side).U16(side).U8(4);
        for (std::uint32_t pixel = 0; pixel < std::uint32_t{side} * side; ++pixel) b.U32(i);
    }
    b.U8(Material).U32(0).U32(0).U32(0).U32(0);
    b.Text("").U32(count - 1).Text("").U32(NO_INDEX).Text("").U32(NO_INDEX);
    return b.U8(End);
}

Bytes EmptyChannels(std::uint32_t count)
{
    Bytes b = Header();
    b.U8(Action).Text("walk").Text("chain").F32(30.0f).U64(0).U64(0).U32(count);
    for (std::uint32_t i = 0; i < count; ++i) b.Text("b" + std::to_string(i)).U64(0).U64(0).U64(0).U64(0);
    return b.U8(End);
}

// A name given again long after its first use, past the first growths of what the names are looked up
// in, is refused as one given twice.
TEST(ImportRecordTest, ANameGivenAgainFarAfterIsRefused)
{
    constexpr std::uint32_t COUNT = 1000;
    Bytes bones = Header();
    bones.U8(Skeleton).Text("chain");
    IdentityRoot(bones).U32(COUNT + 1);
    for (std::uint32_t id = 0; id < COUNT; ++id) BoneEntry(bones, "b" + std::to_string(id), id == 0 ? NO_INDEX : id - 1);
    BoneEntry(bones, "b3", COUNT - 1).U8(End);
    Bytes channels = Header();
    channels.U8(Action).Text("walk").Text("chain").F32(30.0f).U64(0).U64(0).U32(COUNT + 1);
    for (std::uint32_t i = 0; i < COUNT; ++i) channels.Text("b" + std::to_string(i)).U64(0).U64(0).U64(0).U64(0);
    channels.Text("b3").U64(0).U64(0).U64(0).U64(0).U8(End);
    const std::pair<const Bytes*, const char*> cases[] = {
        {&bones, "the model reader's answer names bone \"b3\" twice in skeleton \"chain\""},
        {&channels, "the model reader's answer gives bone \"b3\" two channels in one animation"},
    };
    for (const auto& [record, problem] : cases) {
        ImportedParts parts;
        EXPECT_EQ(Read(record->Get(), parts), problem);
    }
}

// Parts held in entries about their bytes' size (bones, channels, small meshes, small pictures) are taken
// within twice the record's bytes and a small allowance, whichever kind they are; what the entries' lists
// take as they grow is charged, so that with no allowance at all they are refused as they arrive.
TEST(ImportRecordTest, SmallPartsPastTheirAllowanceAreRefused)
{
    constexpr std::uint32_t COUNT = 20000;
    constexpr std::uint64_t SMALL_ALLOWANCE = 1u << 20;
    struct Case {
        const char* kind;
        Bytes record;
        // The parts that the record's reading kept.
        std::function<std::size_t(const ImportedParts&)> kept;
    };
    const Case cases[] = {
        {"bones", BoneChain(COUNT),
         [](const ImportedParts& parts) {
             zolt::Skeleton skeleton;
             parts.skeletons.at(0).CopyTo(skeleton);
             return std::size_t{skeleton.GetBoneCount()};
         }},
        {"empty meshes", EmptyMeshes(COUNT), [](const ImportedParts& parts) { return parts.meshes.Size(); }},
        {"pictures of one pixel", TinyPictures(COUNT),
         [](const ImportedParts& parts) {
             const auto picture = parts.MaterialOf(0).GetEmbeddedTexture(zolt::MaterialTextures::Diffuse);
             return std::size_t{picture->GetPixel(0, 0).r} + 256 * picture->GetPixel(0, 0).g + 1;
         }},
        {"channels without keys", EmptyChannels(COUNT),
         [](const ImportedParts& parts) {
             zolt::SkeletonAction action;
             parts.actions.at(0).CopyTo(action);
             return action.bone_channels.size();
         }},
    };
    const std::string refused = "the model reader's answer holds so many small parts that the host would need ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string& bytes = c.record.Get();
        ImportedParts parts;
        ASSERT_EQ(zolt::worker::ReadImportRecord(bytes.data(), bytes.size(), parts, SMALL_ALLOWANCE), "");
        EXPECT_EQ(c.kept(parts), COUNT);
        const std::string problem = zolt::worker::ReadImportRecord(bytes.data(), bytes.size(), parts, 0);
        EXPECT_EQ(problem.substr(0, refused.size()), refused) << problem;
        EXPECT_TRUE(parts.meshes.Empty() && parts.skeletons.empty() && parts.actions.empty() &&
                    parts.materials.empty() && parts.pictures.Size() == 0);
    }
    // Meshes whose properties change from one to the next each keep a list of them, which takes more than
    // twice their bytes: charged too, and refused past the allowance.
    constexpr std::uint32_t CHANGING = 100000;
    Bytes changing = Header();
    for (std::uint32_t i = 0; i < CHANGING; ++i) {
        changing.U8(Mesh).Text("").U32(0).U32(0).U8(8).Text("positions").U8(VEC3);
        for (const char* key : {"a", "b", "c", "d", "e", "f"}) changing.Text(key).U8(FLOAT);
        changing.Text(i % 2 == 0 ? "g" : "h").U8(FLOAT).U64(0);
    }
    changing.U8(End);
    {
        ImportedParts parts;
        ASSERT_EQ(Read(changing.Get(), parts), "");
        EXPECT_EQ(parts.meshes.Size(), CHANGING);
        const std::string problem =
            zolt::worker::ReadImportRecord(changing.Get().data(), changing.Get().size(), parts, SMALL_ALLOWANCE);
        EXPECT_EQ(problem.substr(0, refused.size()), refused) << problem;
    }
    // Parts that carry their bytes are charged about what they hold, whether their arrays come through the
    // reader's buffer or straight from the source.
    Bytes points = Header();
    points.U8(Cloud).Text("c").U32(0).U32(100000).U8(1).Text("positions").U8(VEC3);
    points.Raw(std::string(100000 * 12, '\0')).U8(End);
    for (const Bytes& record : {MeshRecord(1, {0, 1, 2}), points}) {
        ImportedParts parts;
        EXPECT_EQ(zolt::worker::ReadImportRecord(record.Get().data(), record.Get().size(), parts, 1024), "");
    }
}

// An action whose one channel has `count` position keys.
Bytes ManyKeys(std::uint32_t count)
{
    Bytes b = Header();
    b.U8(Action).Text("walk").Text("chain").F32(30.0f).U64(0).U64(0).U32(1).Text("a").U64(0).U64(count);
    for (std::uint32_t i = 0; i < count; ++i) b.Floats({0, 0, 0}).F32(float(i));
    return b.U64(0).U64(0).U8(End);
}

// Reads a record as the host reads its worker's answer, from a pipe within a budget; the record is written
// whole first, so it must fit the pipe's room.
std::string ReadWithinBudget(const std::string& record, std::uint64_t budget, ImportedParts& parts, bool& past_budget)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return "no pipe";
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::string problem = "the record does not fit the pipe";
    if (::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20) >= static_cast<int>(record.size()) &&
        ::write(ends[1], record.data(), record.size()) == static_cast<ssize_t>(record.size())) {
        ::close(ends[1]);
        ends[1] = -1;
        zolt::worker::PipeSource source(ends[0], std::chrono::steady_clock::now() + std::chrono::seconds(10), budget, {});
        problem = zolt::worker::ReadImportRecord(source, parts);
        past_budget = source.TooLarge();
    }
    for (int end : ends) {
        if (end >= 0) ::close(end);
    }
    return problem;
}

// Meshes of three points with normals and one face each, held in the table's shared arrays.
Bytes SmallMeshes(std::uint32_t count)
{
    Bytes b = Header();
    for (std::uint32_t i = 0; i < count; ++i) {
        b.U8(Mesh).Text("m").U32(0);
        ThreePoints(b).U64(1).U32(0).U32(1).U32(2);
    }
    return b.U8(End);
}

// Bones, channels, small meshes and small pictures are held compactly and built only when handed out: what
// they will take then counts against the answer's budget with its bytes, so that a record whose built parts would pass the
// budget is refused as one past it (which the host words as its budget), and one whose parts fit is taken.
TEST(ImportRecordTest, PartsBuiltWhenHandedOutCountAgainstTheBudget)
{
    constexpr std::uint32_t COUNT = 2000;
    constexpr std::uint32_t KEYS = 20000;
    struct Case {
        const char* kind;
        Bytes record;
        // What the built parts take at least; they take less than twice that.
        std::uint64_t built;
    };
    // Each mesh's points with their two properties and arrays, and its faces.
    constexpr std::uint64_t BUILT_MESH = sizeof(zolt::PointCloud) + 2 * sizeof(zolt::PointCloudProperty) +
                                         2 * 3 * sizeof(glm::vec3) + sizeof(zolt::Triangulation) + sizeof(glm::uvec3);
    // Each picture's image, the table's hold on it, and its pixels.
    constexpr std::uint64_t BUILT_PICTURE = sizeof(zolt::Image) + sizeof(std::shared_ptr<const zolt::Image>);
    // Pictures of the most pixels the table's shared array holds, fewer of them to fit the pipe.
    constexpr std::uint16_t SHARED_SIDE = 32;
    static_assert(!ai_utils::HeldPictures::KeptApart(SHARED_SIDE * SHARED_SIDE) &&
                  ai_utils::HeldPictures::KeptApart(SHARED_SIDE * SHARED_SIDE + 1));
    constexpr std::uint32_t SHARED_COUNT = 200;
    const Case cases[] = {
        {"bones", BoneChain(COUNT), COUNT * sizeof(zolt::Bone)},
        {"channels without keys", EmptyChannels(COUNT),
         COUNT * sizeof(std::pair<const std::string, zolt::SkeletonAction::BoneChannels>)},
        {"keys", ManyKeys(KEYS), KEYS * sizeof(zolt::Interpolator<glm::vec3>::Keyframe)},
        {"small meshes", SmallMeshes(COUNT), COUNT * BUILT_MESH},
        {"pictures of one pixel", TinyPictures(COUNT), COUNT * (BUILT_PICTURE + sizeof(zolt::Color4b))},
        {"pictures at the shared array's limit", TinyPictures(SHARED_COUNT, SHARED_SIDE),
         SHARED_COUNT * (BUILT_PICTURE + ai_utils::HeldPictures::SHARED_PIXEL_BYTES)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string& bytes = c.record.Get();
        ImportedParts parts;
        bool past_budget = false;
        EXPECT_NE(ReadWithinBudget(bytes, bytes.size() + c.built - 1, parts, past_budget), "");
        EXPECT_TRUE(past_budget);
        EXPECT_TRUE(parts.skeletons.empty() && parts.actions.empty() && parts.meshes.Empty() && parts.pictures.Size() == 0);
        past_budget = false;
        ASSERT_EQ(ReadWithinBudget(bytes, bytes.size() + 2 * c.built, parts, past_budget), "");
        EXPECT_FALSE(past_budget);
        EXPECT_EQ(parts.skeletons.size() + parts.actions.size() + (parts.meshes.Size() == COUNT ? 1 : 0) +
                      (parts.pictures.Size() != 0 ? 1 : 0),
                  1u);
    }
}

// A long chain of bones is built and copied whole, each bone under the one before, without a walk that
// grows with its depth: built as the importer hands it out, into a fresh skeleton and into one that held
// other bones and a moved root, and copied.
TEST(ImportRecordTest, ALongChainOfBonesIsBuiltAndCopiedWhole)
{
    constexpr std::uint32_t COUNT = 50000;
    ImportedParts parts;
    ASSERT_EQ(Read(BoneChain(COUNT).Get(), parts), "");
    ASSERT_EQ(parts.skeletons.size(), 1u);
    zolt::Skeleton built;
    parts.skeletons[0].CopyTo(built);
    zolt::Skeleton reused;
    reused.AddBoneToRoot("b1", glm::vec3(0.0f, 5.0f, 0.0f));
    reused.root_transform_.SetPosition(glm::vec3(3.0f, 0.0f, 0.0f));
    parts.skeletons[0].CopyTo(reused);
    EXPECT_EQ(reused.root_transform_.GetMat4(), built.root_transform_.GetMat4());
    zolt::Skeleton copy;
    copy = built;
    const zolt::Skeleton* const skeletons[] = {&built, &reused, &copy};
    for (const zolt::Skeleton* skeleton : skeletons) {
        ASSERT_EQ(skeleton->GetBoneCount(), COUNT);
        ASSERT_EQ(skeleton->GetRootBones().size(), 1u);
        const std::vector<zolt::Bone*> bones = skeleton->GetAllBones();
        for (std::uint32_t id = 1; id < COUNT; ++id) {
            ASSERT_EQ(bones[id]->GetParent(), bones[id - 1]) << "bone " << id;
            ASSERT_EQ(bones[id - 1]->GetChildrenCount(), 1u) << "bone " << id - 1;
        }
        // Each bone starts one up from its parent's tail and reaches one along: the last ends at (n, n).
        const glm::vec3 tail = bones.back()->GetTail();
        EXPECT_NEAR(tail.x, float(COUNT), 1.0f);
        EXPECT_NEAR(tail.y, float(COUNT), 1.0f);
        EXPECT_EQ(skeleton->GetBone("b" + std::to_string(COUNT - 1)), bones.back());
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define IMPORT_RECORD_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMPORT_RECORD_UNDER_ASAN 1
#endif
#endif

#ifndef IMPORT_RECORD_UNDER_ASAN
// Reads each record with an address space that ends 64 MB past what the process uses; the number of
// records not refused as cut short.
int FailuresWithinLittleMemory(const std::vector<std::string>& records)
{
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + (64u << 20), used + (64u << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return -1;
    int failures = 0;
    for (const std::string& record : records) {
        ImportedParts parts;
        if (Read(record, parts) != "the model reader's answer is cut short") ++failures;
    }
    return failures;
}
#endif

// Counts claiming far more than the bytes that follow: the reader stops when the bytes do, having taken
// memory only for what arrived. Run in a child whose address space ends 64 MB past what it uses, where a
// reader that believed any of these counts would fail to allocate or die.
TEST(ImportRecordDeathTest, CountsBeyondTheBytesTakeNoMemory)
{
#ifdef IMPORT_RECORD_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves address space beyond any limit";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string points = Header().U8(Cloud).Text("c").U32(0).U32(0xFFFFFFFFu).U8(3).Text("positions").U8(VEC3)
                                   .Text("normals").U8(VEC3).Text("colors").U8(COLOR3F).Floats({1, 2, 3}).Get();
    const std::string faces = Header().U8(Mesh).Text("m").U32(0).U32(3).U8(1).Text("positions").U8(VEC3)
                                  .Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).U64(0x55555555u).U32(0).Get();
    const std::string keys = Header().U8(Action).Text("a").Text("s").F32(1.0f).U64(std::uint64_t{1} << 40).Get();
    const std::string pixels = Header().U8(Picture).U16(8192).U16(8192).U8(4).U32(0).Get();
    const std::string text = Header().U8(Mesh).U32(1u << 20).Raw("abc").Get();
    const std::string bones = Header().U8(Skeleton).Text("s").Floats({0, 0, 0, 0, 0, 0, 1, 1, 1, 1})
                                  .Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).U32(0xFFFFFFFFu).Get();
    const std::vector<std::string> records = {points, faces, keys, pixels, text, bones};
    EXPECT_EXIT(std::exit(FailuresWithinLittleMemory(records)), ::testing::ExitedWithCode(0), "");
#endif
}

// The frames before the answer, read back through a pipe as the host reads them.
class FramePipe {
public:
    FramePipe()
    {
        EXPECT_EQ(::pipe2(ends_, O_CLOEXEC), 0);
        // Room for a log frame of the longest texts, read after it is written.
        ::fcntl(ends_[1], F_SETPIPE_SZ, 1 << 20);
        ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
    }
    ~FramePipe()
    {
        for (int end : ends_) {
            if (end >= 0) ::close(end);
        }
    }
    int WriteEnd() const { return ends_[1]; }

    // The frame that the bytes written so far make, or the problem with them.
    std::string Read(zolt::worker::Frame& frame)
    {
        ::close(ends_[1]);
        ends_[1] = -1;
        zolt::worker::PipeSource source(ends_[0], std::chrono::steady_clock::now() + std::chrono::seconds(10));
        std::string problem;
        return zolt::worker::ReadFrame(source, frame, problem) ? std::string() : problem;
    }

    // The picture refusal that the bytes written so far make, or the problem with them.
    std::string Read(zolt::worker::PictureRefusal& refusal)
    {
        ::close(ends_[1]);
        ends_[1] = -1;
        zolt::worker::PipeSource source(ends_[0], std::chrono::steady_clock::now() + std::chrono::seconds(10));
        std::string problem;
        return zolt::worker::ReadPictureRefusal(source, refusal, problem) ? std::string() : problem;
    }

private:
    int ends_[2] = {-1, -1};
};

// The deadline bounds the wait for the writer: the reading side's own work between its reads does not use it.
TEST(WorkerFrameTest, TheReadersOwnTimeDoesNotCountAgainstTheDeadline)
{
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    zolt::worker::PipeSource source(ends[0], std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
    char byte = 'a';
    ASSERT_EQ(::write(ends[1], &byte, 1), 1);
    ASSERT_EQ(source.Read(&byte, 1), 1u);
    // Work past the deadline, after which the writer's next byte is there at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    byte = 'b';
    ASSERT_EQ(::write(ends[1], &byte, 1), 1);
    EXPECT_EQ(source.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'b');
    EXPECT_FALSE(source.TimedOut());
    // A writer that sends nothing more still meets the deadline.
    EXPECT_EQ(source.Read(&byte, 1), 0u);
    EXPECT_TRUE(source.TimedOut());
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(WorkerFrameTest, FramesThatDoNotReadAreRefused)
{
    const std::string not_read = "the model reader's answer holds a frame that does not read";
    const auto log = [](std::uint8_t type) {
        Bytes body;
        body.U8(type).Text("Default").Text("caller").Text("message");
        return Bytes().U8(1).U32(static_cast<std::uint32_t>(body.Get().size())).Raw(body.Get());
    };
    const auto progress = [](float value) { return Bytes().U8(2).U32(4).F32(value); };
    // A log frame of the longest texts, and a length one past it.
    const std::size_t label = zolt::worker::MAX_LOG_LABEL;
    Bytes longest_body;
    longest_body.U8(2).Text(std::string(label, 'k')).Text(std::string(label, 'c'))
        .Text(std::string(zolt::worker::MAX_LOG_MESSAGE, 'm'));
    const std::string longest_log =
        Bytes().U8(1).U32(static_cast<std::uint32_t>(longest_body.Get().size())).Raw(longest_body.Get()).Get();
    const std::string past_longest_log =
        Bytes().U8(1).U32(static_cast<std::uint32_t>(longest_body.Get().size() + 1)).Raw(longest_body.Get()).U8(0).Get();
    const struct {
        const char* name;
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"warning", log(2).Get(), ""},
        {"critical", log(4).Get(), ""},
        {"untyped log entry", log(5).Get(), not_read},
        {"log type past the types", log(200).Get(), not_read},
        {"progress", progress(0.5f).Get(), ""},
        {"progress at its end", progress(1.0f).Get(), ""},
        {"NaN progress", progress(NaN).Get(), not_read},
        {"infinite progress", progress(INFINITY).Get(), not_read},
        {"progress past its end", progress(1.5f).Get(), not_read},
        {"progress below its start", progress(-0.25f).Get(), not_read},
        {"unknown kind", Bytes().U8(7).Get(), "the model reader's answer holds a frame of unknown kind 7"},
        {"log frame past its longest", Bytes().U8(1).U32(1u << 30).Get(),
         "the model reader's answer holds a frame of a wrong length"},
        {"log frame of the longest texts", longest_log, ""},
        {"log frame one byte past its longest", past_longest_log,
         "the model reader's answer holds a frame of a wrong length"},
        {"progress frame of five bytes", Bytes().U8(2).U32(5).F32(0.5f).U8(0).Get(),
         "the model reader's answer holds a frame of a wrong length"},
        {"log frame cut short", Bytes().U8(1).U32(100).Raw("abc").Get(), "the model reader's answer is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramePipe pipe;
        ASSERT_EQ(::write(pipe.WriteEnd(), c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        zolt::worker::Frame frame;
        EXPECT_EQ(pipe.Read(frame), c.problem);
    }
}

TEST(WorkerFrameTest, LongLogTextsAreCutToTheirLimits)
{
    FramePipe pipe;
    {
        zolt::worker::PipeSink sink(pipe.WriteEnd());
        zolt::worker::WriteLogFrame(sink, ulog::Type::Warning, std::string(5000, 'k'), std::string(100000, 'm'),
                                    std::string(5000, 'c'));
    }
    zolt::worker::Frame frame;
    ASSERT_EQ(pipe.Read(frame), "");
    EXPECT_EQ(frame.type, ulog::Type::Warning);
    EXPECT_EQ(frame.message, std::string(zolt::worker::MAX_LOG_MESSAGE, 'm'));
    EXPECT_EQ(frame.caller, std::string(zolt::worker::MAX_LOG_LABEL, 'c'));
    EXPECT_EQ(frame.category, std::string(zolt::worker::MAX_LOG_LABEL, 'k'));
}

TEST(WorkerFrameTest, PictureRefusalsReadWithinTheirBoundsOrAreRefused)
{
    const std::string cut = "the picture reader's answer is cut short";
    const std::string not_read = "the picture reader's answer holds a refusal that does not read";
    const auto refusal = [](std::uint8_t past_budget, const std::string& reason) {
        return Bytes().U8(past_budget).U32(9000).U32(7000).Text(reason).Get();
    };
    const auto longest = static_cast<std::uint32_t>(zolt::worker::MAX_LOG_MESSAGE);
    const struct {
        const char* name;
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"a reason", refusal(0, "no decoder takes it"), ""},
        {"past the budget", refusal(1, ""), ""},
        {"the longest reason", refusal(0, std::string(longest, 'r')), ""},
        {"a reason past the longest", refusal(0, std::string(longest + 1, 'r')), not_read},
        {"neither past the budget nor within it", refusal(2, ""), not_read},
        {"a reason longer than its bytes", Bytes().U8(0).U32(1).U32(1).U32(10).Raw("abc").Get(), cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FramePipe pipe;
        ASSERT_EQ(::write(pipe.WriteEnd(), c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        zolt::worker::PictureRefusal read;
        ASSERT_EQ(pipe.Read(read), c.problem);
        if (!c.problem.empty()) continue;
        EXPECT_EQ(read.past_budget, c.bytes[0] == 1);
        EXPECT_EQ(read.width, 9000u);
        EXPECT_EQ(read.height, 7000u);
        EXPECT_EQ(read.reason, c.bytes.substr(13));
    }
    const std::string sound = refusal(0, "broken");
    for (std::size_t size = 0; size < sound.size(); ++size) {
        SCOPED_TRACE("cut at " + std::to_string(size));
        FramePipe pipe;
        ASSERT_EQ(::write(pipe.WriteEnd(), sound.data(), size), static_cast<ssize_t>(size));
        zolt::worker::PictureRefusal read;
        EXPECT_EQ(pipe.Read(read), cut);
    }
    // The worker cuts a reason past the longest rather than send one the host refuses.
    FramePipe pipe;
    {
        zolt::worker::PipeSink sink(pipe.WriteEnd());
        zolt::worker::WritePictureRefusal(sink, {false, 3, 4, std::string(100000, 'r')});
        ASSERT_TRUE(sink.Flush());
    }
    zolt::worker::PictureRefusal read;
    ASSERT_EQ(pipe.Read(read), "");
    EXPECT_EQ(read.reason, std::string(zolt::worker::MAX_LOG_MESSAGE, 'r'));
    EXPECT_EQ(read.width, 3u);
}

}  // namespace
