#include "ZOLT/src/io/assimp/AssimpExporter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include "Utils/Log.h"
#include "Utils/PathNames.h"
#include "Utils/ReplacingFile.h"
#include "Utils/Units.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/io/FileTypes.h"
#include "ZOLT/src/io/assimp/internal/AssimpVertexJoining.h"
#include "ZOLT/src/io/assimp/internal/FbxNodeLists.h"
#include "ZOLT/src/io/assimp/internal/PlyPointFaces.h"

namespace zolt {

namespace {

struct ExportNode {
    std::unique_ptr<aiMesh> mesh;
    utils::Units units = utils::Units::METER;
};

// A target path with the Assimp exporter that writes its format.
struct ExportableFile {
    std::string path;
    // The text after the first '.' of the file name, lower-cased.
    std::string extension;
    file_types::Type type = file_types::Type::ZOLT;
    std::string format_id;

    static std::optional<ExportableFile> Create(const std::string& path);
};

std::optional<ExportableFile> ExportableFile::Create(const std::string& path)
{
    static const std::vector<std::pair<file_types::Type, std::string>> format_ids = {
        {file_types::Type::OBJ, "objnomtl"}, {file_types::Type::DAE, "collada"}, {file_types::Type::PLY, "plyb"},
        {file_types::Type::STL, "stl"},      {file_types::Type::FBX, "fbx"},
    };
    const std::string caller = "zolt::AssimpExporter - ExportableFile::Create";
    const std::optional<file_types::Type> type = file_types::GetTypeFromPath(path);
    if (!type.has_value()) {
        ulog::Fail("Can not export file '" + path + "'. Unknown file type.", caller);
        return std::nullopt;
    }
    const auto format = std::find_if(format_ids.begin(), format_ids.end(),
                                     [&](const auto& entry) { return entry.first == *type; });
    if (format == format_ids.end()) {
        ulog::Fail("Can not export file '" + path + "'. Unsupported file format.", caller);
        return std::nullopt;
    }
    const std::string_view name = utils::FileNameOf(path, utils::PathSeparators::SlashOrBackslash);
    const auto dot = name.find('.');
    const std::string extension =
        file_types::ToLower(dot == std::string_view::npos ? path : std::string(name.substr(dot + 1)));
    return ExportableFile{path, extension, *type, format->second};
}

// The layout a property must have to be read as T; anything else is left out of the export.
bool HasLayout(const PointCloud& cloud, const std::string& key, DataType type)
{
    const auto property = cloud.GetProperty(key);
    return property.has_value() && property->data != nullptr && property->data_type == type &&
           property->element_size == GetDataTypeSize(type);
}

// The cloud's vertices with one single-index face per point.
std::unique_ptr<aiMesh> MakeMesh(const PointCloud& cloud)
{
    auto mesh = std::make_unique<aiMesh>();
    const std::uint32_t count = cloud.GetSize();
    mesh->mMaterialIndex = 0;
    mesh->mPrimitiveTypes = aiPrimitiveType_POINT;
    if (count == 0) return mesh;
    mesh->mNumVertices = count;
    mesh->mVertices = new aiVector3D[count];
    const glm::vec3* positions = cloud.GetPositions();
    for (std::uint32_t i = 0; i < count; ++i) mesh->mVertices[i] = aiVector3D(positions[i].x, positions[i].y, positions[i].z);

    if (HasLayout(cloud, PointCloud::UVS, DataType::Vec2)) {
        const auto* uvs = cloud.GetPropertyData<glm::vec2>(PointCloud::UVS);
        mesh->mTextureCoords[0] = new aiVector3D[count];
        mesh->mNumUVComponents[0] = 2;
        for (std::uint32_t i = 0; i < count; ++i) mesh->mTextureCoords[0][i] = aiVector3D(uvs[i].x, uvs[i].y, 0.0f);
    }
    if (HasLayout(cloud, PointCloud::NORMALS, DataType::Vec3)) {
        const glm::vec3* normals = cloud.GetNormals();
        mesh->mNormals = new aiVector3D[count];
        for (std::uint32_t i = 0; i < count; ++i) mesh->mNormals[i] = aiVector3D(normals[i].x, normals[i].y, normals[i].z);
    }
    if (HasLayout(cloud, PointCloud::COLORS, DataType::Color3f)) {
        const Color3f* colors = cloud.GetColors();
        mesh->mColors[0] = new aiColor4D[count];
        for (std::uint32_t i = 0; i < count; ++i) mesh->mColors[0][i] = aiColor4D(colors[i].r, colors[i].g, colors[i].b, 1.0f);
    } else if (HasLayout(cloud, PointCloud::COLORS, DataType::Vec4)) {
        const auto* colors = cloud.GetPropertyData<Color4f>(PointCloud::COLORS);
        mesh->mColors[0] = new aiColor4D[count];
        for (std::uint32_t i = 0; i < count; ++i) mesh->mColors[0][i] = aiColor4D(colors[i].r, colors[i].g, colors[i].b, colors[i].a);
    }

    mesh->mNumFaces = count;
    mesh->mFaces = new aiFace[count];
    for (std::uint32_t i = 0; i < count; ++i) {
        mesh->mFaces[i].mNumIndices = 1;
        mesh->mFaces[i].mIndices = new unsigned int[1]{i};
    }
    return mesh;
}

// Which vertex attributes a format's writer gives every mesh once any mesh has them.
struct SharedAttributes {
    bool normals;
    bool uvs;
    bool colors;
    // The writer makes normals for every surface without them, whatever the others have.
    bool surface_normals;
};

// The attributes Assimp's writer of the file type writes for all meshes alike. Its PLY writer writes one
// header for all meshes, with every attribute that some mesh has, and for a mesh without colours three
// values where the header names four: a file of meshes that differ cannot be read. Its OBJ writer gives
// every vertex a colour once one mesh has colours (black for the others, and one vertex line for vertices
// of equal position and colour in any mesh), and gives the corners of a surface without normals the normal
// of some face at the corner's position, which on an edge or a corner goes against the winding of the other
// faces there.
std::optional<SharedAttributes> SharedAttributesOf(file_types::Type type)
{
    if (type == file_types::Type::PLY) return SharedAttributes{true, true, true, false};
    if (type == file_types::Type::OBJ) return SharedAttributes{true, false, true, true};
    return std::nullopt;
}

// The colour value that meshes without colours get in an OBJ, to be taken out of their vertex lines after
// Assimp wrote them (ObjOfObjects): below every colour value the others have, so that no vertex line is
// shared by a coloured and an uncoloured mesh. None when the colours reach so low that no float lies below.
std::optional<float> UncolouredMark(const std::vector<ExportNode>& nodes)
{
    double lowest = 0.0;
    for (const ExportNode& node : nodes) {
        const aiMesh& mesh = *node.mesh;
        for (unsigned int i = 0; mesh.mColors[0] != nullptr && i < mesh.mNumVertices; ++i) {
            const aiColor4D& color = mesh.mColors[0][i];
            lowest = std::min({lowest, double{color.r}, double{color.g}, double{color.b}});
        }
    }
    const auto mark = static_cast<float>(std::floor(lowest) - 1.0);
    if (!std::isfinite(mark) || !(mark < lowest)) return std::nullopt;
    return mark;
}

// While it lives, every mesh has those shared attributes that any has: a surface its smooth normals (as an
// import would make them), points the zero normal, uvs (0, 0), colours of `uncoloured` on every channel
// (opaque white in a PLY, the colour that leaves a material's as it is). A surface has its smooth normals
// too where the writer would make its own. What it added goes with it.
class EvenAttributes {
public:
    EvenAttributes(const std::vector<ExportNode>& nodes, const SharedAttributes& shared, float uncoloured)
    {
        const auto any = [&nodes](auto has) {
            return std::any_of(nodes.begin(), nodes.end(), [&has](const ExportNode& node) { return has(*node.mesh); });
        };
        const bool normals = shared.normals && any([](const aiMesh& mesh) { return mesh.HasNormals(); });
        const bool uvs = shared.uvs && any([](const aiMesh& mesh) { return mesh.HasTextureCoords(0); });
        const bool colors = shared.colors && any([](const aiMesh& mesh) { return mesh.HasVertexColors(0); });
        for (const ExportNode& node : nodes) {
            aiMesh& mesh = *node.mesh;
            const unsigned int count = mesh.mNumVertices;
            if (count == 0) continue;
            const bool surface = (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0;
            if (!mesh.HasNormals() && (normals || (shared.surface_normals && surface))) {
                ai_utils::GenerateSmoothNormals(mesh);
                if (!mesh.HasNormals()) mesh.mNormals = Filled(count, aiVector3D(0.0f, 0.0f, 0.0f));
                added_.push_back(&mesh.mNormals);
            }
            if (uvs && !mesh.HasTextureCoords(0)) {
                mesh.mTextureCoords[0] = Filled(count, aiVector3D(0.0f, 0.0f, 0.0f));
                mesh.mNumUVComponents[0] = 2;
                added_.push_back(&mesh.mTextureCoords[0]);
            }
            if (colors && !mesh.HasVertexColors(0)) {
                mesh.mColors[0] = Filled(count, aiColor4D(uncoloured, uncoloured, uncoloured, 1.0f));
                added_colors_.push_back(&mesh.mColors[0]);
            }
        }
    }
    ~EvenAttributes()
    {
        for (aiVector3D** array : added_) {
            delete[] *array;
            *array = nullptr;
        }
        for (aiColor4D** array : added_colors_) {
            delete[] *array;
            *array = nullptr;
        }
    }
    EvenAttributes(const EvenAttributes&) = delete;
    EvenAttributes& operator=(const EvenAttributes&) = delete;

private:
    template <typename T>
    static T* Filled(unsigned int count, const T& value)
    {
        T* array = new T[count];
        std::fill(array, array + count, value);
        return array;
    }

    std::vector<aiVector3D**> added_;
    std::vector<aiColor4D**> added_colors_;
};

// The text up to the next '\n' (which it leaves out) and the position after it.
std::string_view NextLine(std::string_view text, std::size_t& position)
{
    const std::size_t end = std::min(text.find('\n', position), text.size());
    const std::string_view line = text.substr(position, end - position);
    position = end + 1;
    return line;
}

// Assimp's OBJ writer names each mesh as a group ("g"), which Blender's and Assimp's readers take for parts
// of one object. The file again with each mesh an object ("o"), and with the vertex lines whose colour is
// `uncoloured` on every channel (as the meshes without colours were written) without a colour.
std::vector<char> ObjOfObjects(std::string_view text, std::optional<float> uncoloured)
{
    std::vector<char> mended;
    mended.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        std::string_view line = NextLine(text, position);
        if (line.substr(0, 2) == "g ") {
            mended.push_back('o');
            line.remove_prefix(1);
        } else if (uncoloured.has_value() && line.substr(0, 2) == "v ") {
            // "v x y z r g b": the colour is the last three words.
            std::size_t cut = line.size();
            bool marked = true;
            for (int channel = 0; channel < 3 && marked; ++channel) {
                const std::size_t space = line.rfind(' ', cut - 1);
                float value = 0.0f;
                const char* end = line.data() + cut;
                marked = space != std::string_view::npos && space > 1 &&
                         std::from_chars(line.data() + space + 1, end, value).ptr == end && value == *uncoloured;
                cut = space;
            }
            if (marked) line = line.substr(0, cut);
        }
        mended.insert(mended.end(), line.begin(), line.end());
        if (position <= text.size()) mended.push_back('\n');
    }
    return mended;
}

// Assimp's text STL writer leaves an empty line after every facet, which meshio's reader cannot take.
std::vector<char> WithoutEmptyLines(std::string_view text)
{
    std::vector<char> mended;
    mended.reserve(text.size());
    for (std::size_t position = 0; position < text.size();) {
        const std::string_view line = NextLine(text, position);
        if (line.empty()) continue;
        mended.insert(mended.end(), line.begin(), line.end());
        if (position <= text.size()) mended.push_back('\n');
    }
    return mended;
}

utils::Units UnitsOf(const PointCloud& cloud)
{
    return cloud.HasSpace() ? cloud.GetSpace()->units : utils::Units::METER;
}

// The unit a file's numbers are in. FBX readers take centimetres. COLLADA names its unit, and Assimp's
// writer names metres: the numbers are turned into metres by each node's scale, which every reader
// applies whether it honours the unit or not, and which lets parts in different units share a file. The
// other formats name no unit and keep the part's numbers.
utils::Units FileUnits(file_types::Type type, utils::Units part)
{
    if (type == file_types::Type::FBX) return utils::Units::CENTIMETER;
    if (type == file_types::Type::DAE) return utils::Units::METER;
    return part;
}

// The mesh's triangles, each with three corners of its own that carry the normal of its winding (zero for a
// triangle without area). Assimp's STL writer gives a facet the mean of its corners' normals, which for
// shared, smooth normals is not the facet's. Null when the mesh has no triangles.
std::unique_ptr<aiMesh> Faceted(const aiMesh& mesh)
{
    unsigned int triangles = 0;
    for (unsigned int i = 0; i < mesh.mNumFaces; ++i) triangles += mesh.mFaces[i].mNumIndices == 3 ? 1 : 0;
    if (triangles == 0) return nullptr;
    auto faceted = std::make_unique<aiMesh>();
    faceted->mName = mesh.mName;
    faceted->mMaterialIndex = mesh.mMaterialIndex;
    faceted->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    faceted->mNumVertices = 3 * triangles;
    faceted->mVertices = new aiVector3D[faceted->mNumVertices];
    faceted->mNormals = new aiVector3D[faceted->mNumVertices];
    faceted->mNumFaces = triangles;
    faceted->mFaces = new aiFace[triangles];
    unsigned int corner = 0;
    for (unsigned int i = 0; i < mesh.mNumFaces; ++i) {
        const aiFace& face = mesh.mFaces[i];
        if (face.mNumIndices != 3) continue;
        const aiVector3D& a = mesh.mVertices[face.mIndices[0]];
        const aiVector3D& b = mesh.mVertices[face.mIndices[1]];
        const aiVector3D& c = mesh.mVertices[face.mIndices[2]];
        const aiVector3D normal = ((b - a) ^ (c - a)).NormalizeSafe();
        aiFace& written = faceted->mFaces[corner / 3];
        written.mNumIndices = 3;
        written.mIndices = new unsigned int[3]{corner, corner + 1, corner + 2};
        for (const aiVector3D* position : {&a, &b, &c}) {
            faceted->mVertices[corner] = *position;
            faceted->mNormals[corner] = normal;
            ++corner;
        }
    }
    return faceted;
}

}  // namespace

struct AssimpExporter::Private {
    bool has_point_clouds = false;
    bool has_meshes = false;
    // Owns its root node and material; its mesh array only borrows the meshes of the export nodes.
    aiScene scene;
    std::vector<ExportNode> export_nodes;

    Private()
    {
        scene.mRootNode = new aiNode();
        scene.mNumMaterials = 1;
        scene.mMaterials = new aiMaterial*[1]{new aiMaterial()};
    }
    ~Private() { ReleaseMeshArray(); }
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    // The scene would otherwise delete the meshes that the export nodes own.
    void ReleaseMeshArray()
    {
        delete[] scene.mMeshes;
        scene.mMeshes = nullptr;
        scene.mNumMeshes = 0;
    }
};

AssimpExporter::AssimpExporter() : private_(std::make_unique<Private>()) {}

AssimpExporter::~AssimpExporter() = default;

bool AssimpExporter::AddPointCloud(const PointCloud& cloud)
{
    auto mesh = MakeMesh(cloud);
    mesh->mName = "pointcloud" + std::to_string(private_->export_nodes.size());
    private_->export_nodes.push_back({std::move(mesh), UnitsOf(cloud)});
    private_->has_point_clouds = true;
    return true;
}

bool AssimpExporter::AddMesh(const Mesh& mesh)
{
    const PointCloud empty;
    const PointCloud& points = mesh.points != nullptr ? *mesh.points : empty;
    auto owned = MakeMesh(points);
    aiMesh& ai_mesh = *owned;
    ai_mesh.mName = "mesh" + std::to_string(private_->export_nodes.size());
    private_->export_nodes.push_back({std::move(owned), UnitsOf(points)});

    if (mesh.triangulation == nullptr || mesh.triangulation->GetFaceCount() == 0) {
        ulog::Warn("Mesh that is being exported has no faces.", "zolt::AssimpExporter::AddMesh");
        return false;
    }
    const std::vector<glm::uvec3>& triangles = mesh.triangulation->GetFaces();
    const std::uint32_t vertex_count = points.GetSize();
    for (const glm::uvec3& triangle : triangles) {
        // The format writers index the vertex arrays with these numbers.
        if (triangle.x >= vertex_count || triangle.y >= vertex_count || triangle.z >= vertex_count) {
            ulog::Fail("Mesh that is being exported has faces naming vertices it does not hold.",
                       "zolt::AssimpExporter::AddMesh");
            return false;
        }
    }
    delete[] ai_mesh.mFaces;
    ai_mesh.mNumFaces = static_cast<unsigned int>(triangles.size());
    ai_mesh.mFaces = new aiFace[triangles.size()];
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        ai_mesh.mFaces[i].mNumIndices = 3;
        ai_mesh.mFaces[i].mIndices = new unsigned int[3]{triangles[i].x, triangles[i].y, triangles[i].z};
    }
    ai_mesh.mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    private_->has_meshes = true;
    return true;
}

bool AssimpExporter::SaveToFile(const std::string& path)
{
    const std::optional<ExportableFile> file = ExportableFile::Create(path);
    if (!file.has_value()) return false;

    Private& record = *private_;
    aiScene& scene = record.scene;
    const std::size_t count = record.export_nodes.size();
    record.ReleaseMeshArray();
    scene.mMeshes = new aiMesh*[count];
    scene.mNumMeshes = static_cast<unsigned int>(count);
    aiNode& root = *scene.mRootNode;
    for (unsigned int i = 0; i < root.mNumChildren; ++i) delete root.mChildren[i];
    delete[] root.mChildren;
    root.mChildren = new aiNode*[count];
    root.mNumChildren = static_cast<unsigned int>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ExportNode& export_node = record.export_nodes[i];
        scene.mMeshes[i] = export_node.mesh.get();
        auto* node = new aiNode("node" + std::to_string(i));
        node->mParent = &root;
        node->mNumMeshes = 1;
        node->mMeshes = new unsigned int[1]{static_cast<unsigned int>(i)};
        const float factor =
            utils::GetUnitConversionFactor(export_node.units, FileUnits(file->type, export_node.units));
        aiMatrix4x4::Scaling(aiVector3D(factor, factor, factor), node->mTransformation);
        root.mChildren[i] = node;
    }

    const std::string caller = "zolt::AssimpExporter::SaveToFile";
    const auto supports = [&file](const std::vector<file_types::Type>& types) {
        return std::find(types.begin(), types.end(), file->type) != types.end();
    };
    if (record.has_point_clouds && !supports(file_types::POINT_CLOUD_EXPORT_TYPES)) {
        ulog::Fail("Can not export file '" + path + "'. File format '" + file->extension +
                       "' does not support point clouds.",
                   caller);
        return false;
    }
    if (record.has_meshes && !supports(file_types::MESH_EXPORT_TYPES)) {
        ulog::Fail("Can not export file '" + path + "'. File format '" + file->extension + "' does not support meshes.",
                   caller);
        return false;
    }
    // A PLY file holds one vertex list and one face list: points beside triangles could only be written as
    // faces of one corner, which other readers take for triangles or drop with the cloud.
    if (file->type == file_types::Type::PLY && record.has_point_clouds && record.has_meshes) {
        ulog::Fail("Can not export file '" + path +
                       "'. A PLY file holds one list of vertices: point clouds can not be saved beside meshes.",
                   caller);
        return false;
    }

    // Assimp's binary PLY writer stores vertex colours as four floats under a header that announces four
    // bytes, which leaves the file unreadable; its text writer stores them as announced.
    std::string format_id = file->format_id;
    const bool has_colors = std::any_of(record.export_nodes.begin(), record.export_nodes.end(),
                                        [](const ExportNode& node) { return node.mesh->HasVertexColors(0); });
    if (format_id == "plyb" && has_colors) format_id = "ply";
    // An OBJ's meshes without colours are written with a mark in their place, which the mending takes out.
    std::optional<float> uncoloured;
    if (file->type == file_types::Type::OBJ) uncoloured = UncolouredMark(record.export_nodes);
    std::optional<EvenAttributes> even;
    if (const auto shared = SharedAttributesOf(file->type)) {
        even.emplace(record.export_nodes, *shared, uncoloured.value_or(1.0f));
    }
    // STL facets are written from meshes of their own for the save; the scene gets its meshes back after.
    std::vector<std::unique_ptr<aiMesh>> faceted;
    if (file->type == file_types::Type::STL) {
        for (std::size_t i = 0; i < count; ++i) {
            faceted.push_back(Faceted(*scene.mMeshes[i]));
            if (faceted.back() != nullptr) scene.mMeshes[i] = faceted.back().get();
        }
    }
    // Exported into memory, then written by us: Assimp's file writer ignores failed writes, and the former
    // file must survive a failed save.
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(&scene, format_id, 0u, nullptr);
    even.reset();
    for (std::size_t i = 0; i < count; ++i) scene.mMeshes[i] = record.export_nodes[i].mesh.get();
    faceted.clear();
    if (blob == nullptr) {
        // Assimp swallows what its processing steps throw and then has no error text (an empty cloud to
        // PLY does this); the log still says that the export failed there.
        const std::string reason = exporter.GetErrorString();
        ulog::Fail("Can not export file '" + path + "'. " +
                       (reason.empty() ? std::string("The Assimp exporter failed without giving a reason.") : reason),
                   caller);
        return false;
    }
    const char* bytes = static_cast<const char*>(blob->data);
    std::size_t size = blob->size;
    // Files of Assimp's writers are written again before they are stored: FBX node lists it leaves open, the
    // faces of one corner it gives the points of a PLY without a faced mesh (clouds are refused beside them),
    // the name of a PLY's face lists, an OBJ's groups and the colours it gives meshes without them, and the
    // empty lines of an STL text.
    std::string problem;
    std::vector<char> mended;
    if (file->type == file_types::Type::FBX) {
        mended = ai_utils::CloseFbxNodeLists(bytes, size, problem);
    } else if (file->type == file_types::Type::PLY) {
        mended = record.has_meshes ? ai_utils::NameFaceIndices(bytes, size, problem)
                                   : ai_utils::DropPointFaces(bytes, size, problem);
    } else if (file->type == file_types::Type::OBJ) {
        mended = ObjOfObjects(std::string_view(bytes, size), uncoloured);
    } else if (file->type == file_types::Type::STL) {
        mended = WithoutEmptyLines(std::string_view(bytes, size));
    }
    if (!problem.empty()) {
        ulog::Fail("Can not export file '" + path + "'. The " +
                       (file->type == file_types::Type::FBX ? "FBX" : "PLY") + " that Assimp wrote cannot be mended: " + problem + ".",
                   caller);
        return false;
    }
    if (!mended.empty()) {
        bytes = mended.data();
        size = mended.size();
    }
    return utils::WriteReplacing(path, caller, [bytes, size](std::ostream& stream) {
        if (size > 0) stream.write(bytes, static_cast<std::streamsize>(size));
        return true;
    });
}

}  // namespace zolt
