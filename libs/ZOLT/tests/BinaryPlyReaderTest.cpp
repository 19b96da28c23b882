/*
 * Builds small PLY files in memory, writes them to a scratch folder and checks what ReadBinaryPly
 * makes of them. A PlyFile describes header and body together; Bytes turns it into the file's
 * content, and Write stores that and hands back the path. The first test loads that path with both
 * readers and compares the two scenes through ExpectSameScene, which goes down through mesh,
 * materials and root node. The second expects a null result for each of its files. Helpers that
 * change a PlyFile or a property list take it by value and return the changed copy, so shared
 * constants stay as they are.
 */
#include "ZOLT/src/io/assimp/internal/BinaryPlyReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <unistd.h>
#include "ScratchFolderTestSupport.h"

// Our binary PLY reader against Assimp's reader on the same files: the same scene bit for bit, or no
// scene at all (the file is left to Assimp). The importer treats both scenes alike from there on.
namespace {

namespace fs = std::filesystem;

// The type is the PLY word itself: Bytes copies it into the header and AppendAs picks the encoding
// by it, so it has to be one of the eight words AppendAs knows.
struct Property {
    std::string type;
    std::string name;
};

// A binary PLY built from the header's own layout: every vertex row holds one value per property, every
// face row a length of `count_type` and its indices of `index_type`.
struct PlyFile {
    // Decides both the format word in the header and the byte order of the body, which keeps the
    // two in step.
    bool big_endian = false;
    std::vector<std::string> comments;
    std::vector<Property> vertex_properties;
    // Held as double whatever the declared type; AppendAs narrows a value when it is written. A
    // row must not be longer than vertex_properties, because Bytes looks up each column's type by
    // position.
    std::vector<std::vector<double>> vertices;
    // Only switches the header lines of the face element. Bytes writes the rows in faces either
    // way, so set this whenever faces is filled. With it set and no faces, the header says
    // "element face 0".
    bool with_faces = false;
    std::string count_type = "uchar";
    std::string index_type = "int";
    std::string list_name = "vertex_indices";
    // Signed and 64 bits wide, so that both -1 and the whole range of uint can be written down in
    // a case.
    std::vector<std::vector<std::int64_t>> faces;
    // Header lines after the face element, and bytes after the body.
    std::string extra_header;
    std::string extra_body;
};

// Copies the value's own bytes and turns them round for big-endian output, which supposes a
// little-endian host. There the 16-bit value 258 lies in memory as 02 01 and is written reversed
// as 01 02.
template <typename Value>
void Append(std::string& bytes, Value value, bool big_endian)
{
    char raw[sizeof(Value)];
    std::memcpy(raw, &value, sizeof(Value));
    if (big_endian) std::reverse(raw, raw + sizeof(Value));
    bytes.append(raw, sizeof(Value));
}

// The value must fit the chosen type, since a cast from double to an integer type is undefined
// outside its range. A negative zero keeps its sign through the cast to float. An unknown word
// records a test failure but adds no bytes, so whatever follows would no longer line up with the
// header.
void AppendAs(std::string& bytes, const std::string& type, double value, bool big_endian)
{
    if (type == "float") return Append(bytes, static_cast<float>(value), big_endian);
    if (type == "double") return Append(bytes, value, big_endian);
    if (type == "uchar") return Append(bytes, static_cast<std::uint8_t>(value), big_endian);
    if (type == "char") return Append(bytes, static_cast<std::int8_t>(value), big_endian);
    if (type == "ushort") return Append(bytes, static_cast<std::uint16_t>(value), big_endian);
    if (type == "short") return Append(bytes, static_cast<std::int16_t>(value), big_endian);
    if (type == "uint") return Append(bytes, static_cast<std::uint32_t>(value), big_endian);
    if (type == "int") return Append(bytes, static_cast<std::int32_t>(value), big_endian);
    ADD_FAILURE() << "no PLY type " << type;
}

// The element counts come from the vectors themselves, and the body has no padding. With float x,
// y, z, a uchar length and int indices, four vertices take 4 * 12 = 48 bytes and three triangles 3
// * (1 + 12) = 39.
std::string Bytes(const PlyFile& file)
{
    std::string text = "ply\nformat ";
    text += file.big_endian ? "binary_big_endian" : "binary_little_endian";
    text += " 1.0\n";
    for (const std::string& comment : file.comments) text += "comment " + comment + "\n";
    text += "element vertex " + std::to_string(file.vertices.size()) + "\n";
    for (const Property& property : file.vertex_properties) {
        text += "property " + property.type + " " + property.name + "\n";
    }
    if (file.with_faces) {
        text += "element face " + std::to_string(file.faces.size()) + "\nproperty list " + file.count_type + " " +
                file.index_type + " " + file.list_name + "\n";
    }
    // Stands straight after the face lines, so a lone property line here becomes a further
    // property of the face element, for which the body below holds no bytes.
    text += file.extra_header + "end_header\n";
    for (const std::vector<double>& row : file.vertices) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            AppendAs(text, file.vertex_properties[i].type, row[i], file.big_endian);
        }
    }
    for (const std::vector<std::int64_t>& face : file.faces) {
        // An empty face still writes its length, a zero in count_type, and then no indices.
        AppendAs(text, file.count_type, static_cast<double>(face.size()), file.big_endian);
        for (std::int64_t index : face) AppendAs(text, file.index_type, static_cast<double>(index), file.big_endian);
    }
    return text + file.extra_body;
}

// The scratch folder is static, so all calls share one folder that lasts until the program ends.
// Writing a name a second time replaces the earlier file.
std::string Write(const std::string& name, const std::string& bytes)
{
    static const zolt_test::ScratchFolder scratch("zolt_binary_ply");
    const fs::path path = scratch.Folder() / name;
    // Binary mode keeps newlines and body bytes untranslated. The temporary stream closes at the
    // end of this statement, so the content is flushed before a reader opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// An array missing on one side only is a mismatch; missing on both sides is agreement. The count
// is used for both arrays, so callers must first have checked that the two meshes have equally
// many vertices.
template <typename Element>
void ExpectSameArray(const Element* ours, const Element* reference, unsigned int count, const char* what)
{
    ASSERT_EQ(ours != nullptr, reference != nullptr) << what;
    if (ours == nullptr) return;
    for (unsigned int i = 0; i < count; ++i) {
        // Bit for bit, so that -0, infinities and NaN count as well.
        EXPECT_EQ(std::memcmp(&ours[i], &reference[i], sizeof(Element)), 0) << what << " " << i;
    }
}

// Properties are paired by position, so the same properties in another order fail too.
void ExpectSameMaterial(const aiMaterial& ours, const aiMaterial& reference)
{
    ASSERT_EQ(ours.mNumProperties, reference.mNumProperties);
    for (unsigned int i = 0; i < ours.mNumProperties; ++i) {
        const aiMaterialProperty& a = *ours.mProperties[i];
        const aiMaterialProperty& b = *reference.mProperties[i];
        EXPECT_STREQ(a.mKey.C_Str(), b.mKey.C_Str());
        EXPECT_EQ(a.mSemantic, b.mSemantic);
        EXPECT_EQ(a.mIndex, b.mIndex);
        EXPECT_EQ(a.mType, b.mType);
        // Fatal because the comparison below reads this many bytes from both buffers.
        ASSERT_EQ(a.mDataLength, b.mDataLength) << a.mKey.C_Str();
        EXPECT_EQ(std::memcmp(a.mData, b.mData, a.mDataLength), 0) << a.mKey.C_Str();
    }
}

// Counts that later loops or lookups rely on are fatal checks; plain values are not, so one run
// reports as many differences as it can. A fatal failure leaves only the helper it happens in:
// after one in ExpectSameArray the remaining arrays are still compared.
void ExpectSameScene(const aiScene& ours, const aiScene& reference)
{
    ASSERT_EQ(ours.mNumMeshes, 1u);
    ASSERT_EQ(reference.mNumMeshes, 1u);
    const aiMesh& a = *ours.mMeshes[0];
    const aiMesh& b = *reference.mMeshes[0];
    EXPECT_STREQ(a.mName.C_Str(), b.mName.C_Str());
    EXPECT_EQ(a.mPrimitiveTypes, b.mPrimitiveTypes);
    EXPECT_EQ(a.mMaterialIndex, b.mMaterialIndex);
    ASSERT_EQ(a.mNumVertices, b.mNumVertices);
    ExpectSameArray(a.mVertices, b.mVertices, a.mNumVertices, "position");
    ExpectSameArray(a.mNormals, b.mNormals, a.mNumVertices, "normal");
    ExpectSameArray(a.mTangents, b.mTangents, a.mNumVertices, "tangent");
    // Goes through all the slots rather than just the filled ones, so colours stored in the wrong
    // set, or in an extra one, are noticed.
    for (unsigned int set = 0; set < AI_MAX_NUMBER_OF_COLOR_SETS; ++set) {
        ExpectSameArray(a.mColors[set], b.mColors[set], a.mNumVertices, "colour");
    }
    for (unsigned int channel = 0; channel < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++channel) {
        ExpectSameArray(a.mTextureCoords[channel], b.mTextureCoords[channel], a.mNumVertices, "uv");
        EXPECT_EQ(a.mNumUVComponents[channel], b.mNumUVComponents[channel]);
    }
    ASSERT_EQ(a.mNumFaces, b.mNumFaces);
    for (unsigned int f = 0; f < a.mNumFaces; ++f) {
        ASSERT_EQ(a.mFaces[f].mNumIndices, b.mFaces[f].mNumIndices) << "face " << f;
        for (unsigned int k = 0; k < a.mFaces[f].mNumIndices; ++k) {
            EXPECT_EQ(a.mFaces[f].mIndices[k], b.mFaces[f].mIndices[k]) << "face " << f;
        }
    }
    EXPECT_EQ(a.mNumBones, b.mNumBones);
    EXPECT_EQ(a.mNumAnimMeshes, b.mNumAnimMeshes);

    ASSERT_EQ(ours.mNumMaterials, reference.mNumMaterials);
    for (unsigned int i = 0; i < ours.mNumMaterials; ++i) ExpectSameMaterial(*ours.mMaterials[i], *reference.mMaterials[i]);
    ASSERT_NE(ours.mRootNode, nullptr);
    const aiNode& root = *ours.mRootNode;
    EXPECT_STREQ(root.mName.C_Str(), reference.mRootNode->mName.C_Str());
    // With a tolerance of zero, only equal matrix elements pass.
    EXPECT_TRUE(root.mTransformation.Equal(reference.mRootNode->mTransformation, 0.0f));
    EXPECT_EQ(root.mNumChildren, reference.mRootNode->mNumChildren);
    ASSERT_EQ(root.mNumMeshes, reference.mRootNode->mNumMeshes);
    EXPECT_EQ(root.mMeshes[0], reference.mRootNode->mMeshes[0]);
    EXPECT_EQ(ours.mNumAnimations, reference.mNumAnimations);
    EXPECT_EQ(ours.mNumTextures, reference.mNumTextures);
}

// The common start of most vertex layouts here; rows built from FOUR_CORNERS put their first three
// values in these columns.
const std::vector<Property> XYZ = {{"float", "x"}, {"float", "y"}, {"float", "z"}};

std::vector<Property> With(std::vector<Property> properties, const std::vector<Property>& more)
{
    properties.insert(properties.end(), more.begin(), more.end());
    return properties;
}

// Awkward values: a negative zero, values floats round, tiny and huge ones.
const std::vector<std::vector<double>> FOUR_CORNERS = {
    {0.0, -0.0, 0.1}, {1.0, 1e-30, -2.5}, {3.4e38, 1.0, 0.0}, {-1.0, 0.3333333333, 7.0}};

// Extends each corner by the extra values of the same position: {1.0, 1e-30, -2.5} and {0.6, 0.8,
// 0} become one row of six. The extra list needs at least as many rows as the corners.
std::vector<std::vector<double>> Rows(const std::vector<std::vector<double>>& corners,
                                      const std::vector<std::vector<double>>& extra)
{
    std::vector<std::vector<double>> rows = corners;
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].insert(rows[i].end(), extra[i].begin(), extra[i].end());
    return rows;
}

PlyFile Triangles(std::vector<Property> properties, std::vector<std::vector<double>> rows)
{
    PlyFile file;
    file.vertex_properties = std::move(properties);
    file.vertices = std::move(rows);
    file.with_faces = true;
    // These faces need at least four vertices. The last one names vertex 3 twice, so a triangle
    // without area has to come through as well.
    file.faces = {{0, 1, 2}, {2, 1, 3}, {3, 3, 0}};
    return file;
}

// Leaves with_faces false, so the header declares no face element at all, unlike a file with zero
// faces.
PlyFile Cloud(std::vector<Property> properties, std::vector<std::vector<double>> rows)
{
    PlyFile file;
    file.vertex_properties = std::move(properties);
    file.vertices = std::move(rows);
    return file;
}

// Every byte value as a red, green and blue (shifted) colour, with and without alpha.
PlyFile AllColourBytes(bool with_alpha)
{
    PlyFile file;
    file.vertex_properties = With(XYZ, {{"uchar", "red"}, {"uchar", "green"}, {"uchar", "blue"}});
    // Declared last because the loop below adds the alpha value at the end of each row.
    if (with_alpha) file.vertex_properties.push_back({"uchar", "alpha"});
    for (int i = 0; i < 256; ++i) {
        // The shifts of 85 and 170, about a third of the range each, keep the three channels
        // different, so swapped channels show. For i = 200 the row holds red 200, green 285 % 256
        // = 29 and blue 370 % 256 = 114, with alpha 55 if asked for.
        file.vertices.push_back({double(i), 0.0, 0.0, double(i), double((i + 85) % 256), double((i + 170) % 256)});
        if (with_alpha) file.vertices.back().push_back(double(255 - i));
    }
    return file;
}

// Changes only how lengths and indices are encoded; the faces stay the same, so their values must
// fit the new types.
PlyFile WithFaceTypes(PlyFile file, const std::string& count_type, const std::string& index_type)
{
    file.count_type = count_type;
    file.index_type = index_type;
    return file;
}

PlyFile BigEndian(PlyFile file)
{
    file.big_endian = true;
    return file;
}

TEST(BinaryPlyReaderTest, GivesTheSceneAssimpReadsFromTheSameFile)
{
    // Some of these are not of unit length, such as {-0.0, 0, -3}, so normalising on one side only
    // would show.
    const std::vector<std::vector<double>> normals = {{0, 0, 1}, {0.6, 0.8, 0}, {-0.0, 0, -3}, {1e-20, 2, 0}};
    const std::vector<std::vector<double>> uvs = {{0, 0}, {1, 0}, {0.25, 1}, {-3, 0.5}};
    // The 2 and -1 lie outside the usual 0 to 1, so clamping on one side only would show.
    const std::vector<std::vector<double>> float_colours = {{1, 0, 0.5}, {0.25, 2, -1}, {0, 0, 0}, {1, 1, 1}};
    const std::vector<std::vector<double>> skipped = {{7, 1, 2}, {8, 3, 4}, {9, 5, 6}, {10, 7, 8}};
    const std::vector<Property> float_normals = {{"float", "nx"}, {"float", "ny"}, {"float", "nz"}};
    PlyFile points = Cloud(With(XYZ, float_normals), Rows(FOUR_CORNERS, normals));
    points.with_faces = true;
    points.list_name = "vertex_index";
    // Faces of one index each: five faces over four vertices, with vertex 1 used twice.
    points.faces = {{0}, {1}, {2}, {3}, {1}};
    PlyFile unused_vertices = Triangles(XYZ, FOUR_CORNERS);
    // No face uses vertex 2, yet the vertex counts of both scenes must still agree.
    unused_vertices.faces = {{3, 1, 0}};
    PlyFile crlf = Triangles(XYZ, FOUR_CORNERS);
    // Bytes adds the newline, so this one header line ends in a carriage return and a newline
    // while the others end in a newline alone.
    crlf.comments = {"made by a tool\r"};
    struct Case {
        const char* name;
        PlyFile file;
    };
    const Case cases[] = {
        {"triangles", Triangles(XYZ, FOUR_CORNERS)},
        {"triangles_with_normals", Triangles(With(XYZ, float_normals), Rows(FOUR_CORNERS, normals))},
        {"big_endian", BigEndian(Triangles(With(XYZ, float_normals), Rows(FOUR_CORNERS, normals)))},
        {"doubles", Triangles({{"double", "x"}, {"double", "y"}, {"double", "z"}, {"double", "nx"},
                               {"double", "ny"}, {"double", "nz"}},
                              Rows({{1e-50, 1e300, -0.1}, {0.1, 2, 3}, {-1e300, 0, 1}, {4, 5, 6}}, normals))},
        {"big_endian_doubles", BigEndian(Cloud({{"double", "x"}, {"float", "y"}, {"double", "z"}},
                                               {{0.1, 2, 3}, {-1e300, 0, 1}, {4, 5, 6}, {7, 8, 9}}))},
        {"only_nx", Cloud(With(XYZ, {{"float", "nx"}}), Rows(FOUR_CORNERS, {{1}, {2}, {-0.0}, {4}}))},
        {"colour_bytes", AllColourBytes(false)},
        {"colour_bytes_with_alpha", AllColourBytes(true)},
        {"float_colours_short_names",
         Cloud(With(XYZ, {{"float", "r"}, {"float", "g"}, {"float", "b"}}), Rows(FOUR_CORNERS, float_colours))},
        {"green_only", Cloud(With(XYZ, {{"uchar", "green"}}), Rows(FOUR_CORNERS, {{1}, {2}, {255}, {0}}))},
        {"alpha_only", Cloud(With(XYZ, {{"uchar", "alpha"}}), Rows(FOUR_CORNERS, {{1}, {2}, {3}, {4}}))},
        {"skipped_properties_between",
         Cloud({{"float", "x"}, {"ushort", "intensity"}, {"float", "y"}, {"double", "quality"}, {"float", "z"},
                {"uchar", "confidence"}},
               {{0, 7, 1, 2, 3, 4}, {5, 8, 6, 1, 7, 8}, {9, 9, 8, 0, 7, 6}, {5, 10, 4, 3, 2, 1}})},
        {"uv", Triangles(With(XYZ, {{"float", "u"}, {"float", "v"}}), Rows(FOUR_CORNERS, uvs))},
        {"st", Triangles(With(XYZ, {{"float", "s"}, {"float", "t"}}), Rows(FOUR_CORNERS, uvs))},
        {"texture_uv", Cloud(With(XYZ, {{"double", "texture_u"}, {"float", "texture_v"}}), Rows(FOUR_CORNERS, uvs))},
        {"txty", Cloud(With(XYZ, {{"float", "tx"}, {"float", "ty"}}), Rows(FOUR_CORNERS, uvs))},
        {"everything", Triangles(With(XYZ, {{"float", "nx"}, {"float", "ny"}, {"float", "nz"}, {"uchar", "red"},
                                            {"uchar", "green"}, {"uchar", "blue"}, {"float", "u"}, {"float", "v"},
                                            {"float", "intensity"}}),
                                 Rows(FOUR_CORNERS, {{0, 0, 1, 255, 0, 9, 0, 0, 1},
                                                     {0, 1, 0, 1, 2, 3, 1, 0, 2},
                                                     {1, 0, 0, 4, 5, 6, 1, 1, 3},
                                                     {0, 0, -1, 7, 8, 9, 0, 1, 4}}))},
        {"point_faces", points},
        {"unused_vertices", unused_vertices},
        {"short_lengths_unsigned_indices", WithFaceTypes(Triangles(XYZ, FOUR_CORNERS), "ushort", "uint")},
        {"byte_indices", WithFaceTypes(Triangles(XYZ, FOUR_CORNERS), "char", "uchar")},
        {"short_indices_big_endian", BigEndian(WithFaceTypes(Triangles(XYZ, FOUR_CORNERS), "uint", "short"))},
        {"carriage_returns", crlf},
        {"trailing_bytes", [] {
             PlyFile file = Triangles(XYZ, FOUR_CORNERS);
             // Four bytes beyond the last face row. Surplus data must not stop the file from being
             // read, whereas the second test expects a file that is too short to be refused.
             file.extra_body = "tail";
             return file;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(std::string(c.name) + ".ply", Bytes(c.file));
        // The importer owns the scene that ReadFile returns, so it has to live until the
        // comparison is done.
        Assimp::Importer importer;
        // With the steps the importer asks of Assimp before its own: on these files they change nothing.
        const aiScene* reference = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_OptimizeMeshes);
        // A fatal failure here ends the whole test and skips the remaining cases, while one inside
        // ExpectSameScene lets the loop go on.
        ASSERT_NE(reference, nullptr) << importer.GetErrorString();
        const ai_utils::BinaryPlyScene ours = ai_utils::ReadBinaryPly(path);
        ASSERT_NE(ours, nullptr);
        ExpectSameScene(*ours, *reference);
    }
}

// Files beyond the reader are left to Assimp (and to the checks before it) rather than read differently.
TEST(BinaryPlyReaderTest, LeavesOtherFilesToAssimp)
{
    // Takes the file by value, so each case starts from an unchanged copy and the changes do not
    // add up.
    const auto edit = [](PlyFile file, auto change) {
        change(file);
        return file;
    };
    // The first test requires this very file to be read, so a refusal below comes down to the one
    // change made to it.
    const PlyFile triangles = Triangles(XYZ, FOUR_CORNERS);
    struct Case {
        const char* name;
        PlyFile file;
    };
    // With four vertices the valid indices are 0 to 3, so 4 is the first one past the end.
    // Clearing the faces leaves with_faces set, and the header then declares zero faces. The edge
    // element has zero rows and needs no body bytes, so its declaration alone must be enough for a
    // refusal.
    const Case cases[] = {
        {"quads", edit(triangles, [](PlyFile& f) { f.faces = {{0, 1, 2, 3}}; })},
        {"lines", edit(triangles, [](PlyFile& f) { f.faces = {{0, 1}}; })},
        {"mixed_faces", edit(triangles, [](PlyFile& f) { f.faces = {{0, 1, 2}, {3}}; })},
        {"empty_face", edit(triangles, [](PlyFile& f) { f.faces = {{}}; })},
        {"index_past_the_vertices", edit(triangles, [](PlyFile& f) { f.faces = {{0, 1, 4}}; })},
        {"negative_index", edit(triangles, [](PlyFile& f) { f.faces = {{0, -1, 2}}; })},
        {"no_faces_declared", edit(triangles, [](PlyFile& f) { f.faces.clear(); })},
        {"no_vertices", edit(triangles, [](PlyFile& f) {
             // The faces go too, so that no index is left pointing at a missing vertex.
             f.vertices.clear();
             f.faces.clear();
         })},
        {"other_list_name", edit(triangles, [](PlyFile& f) { f.list_name = "corners"; })},
        {"texture_comment", edit(triangles, [](PlyFile& f) { f.comments = {"TextureFile wood.png"}; })},
        {"unknown_vertex_property", Cloud(With(XYZ, {{"float", "psz"}}), Rows(FOUR_CORNERS, {{1}, {2}, {3}, {4}}))},
        {"single_letter_alpha", Cloud(With(XYZ, {{"uchar", "a"}}), Rows(FOUR_CORNERS, {{1}, {2}, {3}, {4}}))},
        {"integer_positions", Cloud({{"int", "x"}, {"int", "y"}, {"int", "z"}}, FOUR_CORNERS)},
        {"short_colours", Cloud(With(XYZ, {{"ushort", "red"}}), Rows(FOUR_CORNERS, {{1}, {2}, {3}, {4}}))},
        {"position_twice", Cloud(With(XYZ, {{"float", "x"}}), Rows(FOUR_CORNERS, {{1}, {2}, {3}, {4}}))},
        {"no_z", Cloud({{"float", "x"}, {"float", "y"}}, {{0, 1}, {2, 3}})},
        {"another_element", edit(triangles, [](PlyFile& f) { f.extra_header = "element edge 0\nproperty int vertex1\n"; })},
        {"second_face_property", edit(triangles, [](PlyFile& f) { f.extra_header = "property uchar flags\n"; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ai_utils::ReadBinaryPly(Write(std::string(c.name) + ".ply", Bytes(c.file))), nullptr);
    }

    const std::string sound = Bytes(triangles);
    const std::string text = "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                             "property float z\nend_header\n0 0 0\n";
    // Dropping 5 of the 87 body bytes cuts into the last face: of its 13 bytes the length, one
    // whole index and three bytes of the next remain. The .obj file holds the complete binary PLY
    // bytes, so only its name can be the ground for refusing it. The first entry spells out the
    // pair type, from which the type of the list is deduced.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"cut_off.ply", sound.substr(0, sound.size() - 5)},
                                      {"text.ply", text},
                                      {"not_a_ply.obj", sound}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ai_utils::ReadBinaryPly(Write(name, bytes)), nullptr);
    }
}

}  // namespace
