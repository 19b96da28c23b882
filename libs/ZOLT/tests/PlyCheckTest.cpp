#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/assimp/internal/PlyCheck.h"
#include "ZOLT/src/io/assimp/internal/PlyHeader.h"
#include "ZOLT/src/io/internal/MappedFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "ModelCheckTestSupport.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"

// Assimp's PLY reader reads the header through its own line splitting into a buffer it keeps reading
// past each line's end, sizes its vertex and face arrays for the first such element, reads texture
// coordinates of faces through their corner lists and takes one text line per entry. These tests change
// one thing in a sound file at a time and check that the faults this leads to in Assimp (writes past its
// arrays, a header loop that never ends, a body read otherwise than ours bounds it) are refused before
// Assimp runs, while the sound forms real files use still load.
namespace {

using utils::testing::ScopedLogCapture;
using zolt_test::LoggedRefusal;

const zolt_test::ScratchFolder scratch("zolt_ply_check");

// The reason the PLY check gives for the file, with the header read first as the importer reads it.
std::string Check(const std::string& path)
{
    const zolt::io::MappedFile file(path);
    ai_utils::PlyHeader header;
    const std::string problem = ai_utils::ParsePlyHeader(file.Data(), file.Size(), header);
    return problem.empty() ? ai_utils::CheckPlyForAssimp(file, header) : problem;
}


// The text with its first `from` replaced by `to`.
std::string Changed(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

const std::string VERTICES = "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n";
const std::string QUAD = "element face 1\nproperty list uchar int vertex_indices\n";
const std::string CORNERS = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

// Corners and texture coordinates of faces.
const std::string FACE_LISTS = "property list uchar int vertex_indices\nproperty list uchar float texcoord\n";

// A square of four corners in a text body.
const std::string SQUARE =
    "ply\nformat ascii 1.0\ncomment made by hand\n" + VERTICES + QUAD + "end_header\n" + CORNERS + "4 0 1 2 3\n";

// Little- or big-endian bytes of 32-bit values.
template <typename Value>
std::string Bytes(std::initializer_list<Value> values, bool big_endian = false)
{
    std::string bytes;
    for (const Value value : values) {
        char raw[4];
        std::memcpy(raw, &value, 4);
        if (big_endian) std::swap(raw[0], raw[3]), std::swap(raw[1], raw[2]);
        bytes.append(raw, 4);
    }
    return bytes;
}

// The square in a binary body: the quad keeps our own binary reader off it, so Assimp reads it.
std::string BinarySquare(const std::string& order = "little", bool big_endian = false)
{
    return "ply\nformat binary_" + order + "_endian 1.0\n" + VERTICES + QUAD + "end_header\n" +
           Bytes<float>({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, big_endian) + '\x04' +
           Bytes<std::int32_t>({0, 1, 2, 3}, big_endian);
}

// The binary square with comment lines that make its header `size` bytes long.
std::string BinarySquareWithHeaderOf(std::size_t size)
{
    const std::string square = BinarySquare();
    const std::size_t header = square.find("end_header\n") + 11;
    std::string comments;
    for (std::size_t missing = size - header; missing > 0;) {
        const std::size_t line = missing > 2000 ? 1000 : missing;
        comments += "comment " + std::string(line - 9, 'x') + "\n";
        missing -= line;
    }
    return Changed(square, "element vertex", comments + "element vertex");
}

struct Case {
    const char* name;
    std::string bytes;
    std::string problem;
};

void ExpectRefusedBeforeAssimp(const Case& c)
{
    SCOPED_TRACE(c.name);
    const std::string path = scratch.Write(std::string(c.name) + ".ply", c.bytes);
    EXPECT_EQ(Check(path), c.problem);
    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    EXPECT_FALSE(importer.LoadFile(path));
    EXPECT_TRUE(LoggedRefusal(capture, path, c.problem));
    // However far Assimp got behind the check, the refusal is all that is said.
    for (const auto& line : capture.Messages()) EXPECT_EQ(line.message.rfind("Assimp: ", 0), std::string::npos) << line.message;
}

// Element lists Assimp's reader loads into arrays sized for another element.

// An element's count is whole decimal digits, at most 19 of them; anything else names the element.
TEST(PlyHeaderTest, ElementCountsAreWholeDigits)
{
    const struct {
        std::string count;
        bool reads;
        std::uint64_t value;
    } cases[] = {
        {"0", true, 0},
        {"4", true, 4},
        {"0004", true, 4},
        {"9999999999999999999", true, 9999999999999999999ull},
        {"18446744073709551615", false, 0},
        {"-1", false, 0},
        {"+4", false, 0},
        {"4x", false, 0},
        {"0x4", false, 0},
        {"1e3", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("count \"" + c.count + "\"");
        const std::string text = "ply\nformat ascii 1.0\nelement vertex " + c.count + "\nproperty float x\nend_header\n";
        ai_utils::PlyHeader header;
        const std::string problem = ai_utils::ParsePlyHeader(text.data(), text.size(), header);
        if (c.reads) {
            ASSERT_EQ(problem, "");
            ASSERT_EQ(header.elements.size(), 1u);
            EXPECT_EQ(header.elements[0].count, c.value);
        } else {
            EXPECT_EQ(problem, "element \"vertex\" has no valid count");
        }
    }
}

TEST(PlyCheckTest, RefusesElementsAssimpWritesPastItsArraysFor)
{
    const std::string second_vertices = "element vertex 6\nproperty float x\nproperty float y\nproperty float z\n";
    const std::string six_corners = "0 0 0\n0 0 1\n0 1 1\n1 1 1\n1 0 1\n1 1 0\n";
    const std::string binary_second_vertices = Changed(BinarySquare(), QUAD, second_vertices + QUAD);
    const std::string binary_corners = Bytes<float>({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    const std::string texcoords =
        "element face 1\nproperty list uchar int vertex_indices\nproperty list uchar float texcoord\n";
    const Case cases[] = {
        {"second_vertex_element",
         Changed(Changed(SQUARE, QUAD, second_vertices + QUAD), "4 0 1", six_corners + "4 0 1"),
         "it declares a second vertex element, which Assimp's reader writes past its vertices"},
        {"second_vertex_element_binary",
         Changed(binary_second_vertices, binary_corners,
                 binary_corners + Bytes<float>({0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0})),
         "it declares a second vertex element, which Assimp's reader writes past its vertices"},
        {"second_face_element",
         Changed(SQUARE + "4 3 2 1 0\n3 0 1 2\n", "end_header",
                 "element face 2\nproperty list uchar int vertex_indices\nend_header"),
         "it declares a second face or tristrips element, which Assimp's reader writes past its faces"},
        {"face_and_tristrips",
         Changed(SQUARE + "4 0 1 2 3\n", "end_header",
                 "element tristrips 1\nproperty list int int vertex_indices\nend_header"),
         "it declares a second face or tristrips element, which Assimp's reader writes past its faces"},
        // LoadFace reads two texture coordinates per corner from the face's corner list, when it has 6 to 8.
        {"texcoords_without_corners",
         Changed(Changed(SQUARE, QUAD, "element face 1\nproperty list uchar float texcoord\n"), "4 0 1 2 3",
                 "6 0 0 1 0 1 1"),
         "its faces have texture coordinates but no corners, which Assimp's reader reads anyway"},
        {"texcoords_for_a_fourth_corner",
         Changed(Changed(SQUARE, QUAD, texcoords), "4 0 1 2 3", "3 0 1 2 8 0 0 1 0 1 1 0 1"),
         "face 0 has 8 texture coordinates but only 3 corners"},
        {"texcoords_for_a_fourth_corner_binary",
         Changed(Changed(BinarySquare(), QUAD, texcoords), '\x04' + Bytes<std::int32_t>({0, 1, 2, 3}),
                 '\x03' + Bytes<std::int32_t>({0, 1, 2}) + '\x07' + Bytes<float>({0, 0, 1, 0, 1, 1, 0})),
         "face 0 has 7 texture coordinates but only 3 corners"},
        // Assimp converts a float length to an integer; ours reads its bytes as one.
        {"float_list_length", Changed(SQUARE, "list uchar int", "list float int"),
         "element \"face\" has a list with a float length"},
    };
    for (const Case& c : cases) ExpectRefusedBeforeAssimp(c);
}

// Headers whose end Assimp's line splitting would miss (its header loop then reads on for ever), and
// headers it reads otherwise than ours, so that our body check would bound another body.
TEST(PlyCheckTest, RefusesHeadersAssimpReadsOtherwise)
{
    std::string material_lines;
    for (int i = 0; i < 1200; ++i) material_lines += "0.5\n";
    const Case cases[] = {
        {"form_feed_before_end", Changed(SQUARE, "end_header", "\fend_header"),
         "its header holds byte 0x0c, which Assimp's reader and ours split differently"},
        {"vertical_tab_after_end", Changed(SQUARE, "end_header\n", "end_header\v\n"),
         "its header holds byte 0x0b, which Assimp's reader and ours split differently"},
        {"zero_in_comment", Changed(SQUARE, "made by", std::string("made\0by", 7)),
         "its header holds byte 0x00, which Assimp's reader and ours split differently"},
        {"format_not_second",
         Changed(SQUARE, "format ascii 1.0\ncomment made by hand", "comment made by hand\nformat ascii 1.0"),
         "Assimp's reader finds no format on the second line"},
        {"format_after_two_spaces", Changed(SQUARE, "format ascii", "format  ascii"),
         "Assimp's reader does not know its format"},
        {"second_format_line",
         Changed(Changed(SQUARE, "comment made by hand", "format ascii 1.0"), "format ascii",
                 "format binary_little_endian"),
         "Assimp's reader reads another format"},
        // A comment line ends Assimp's property list of an element.
        {"comment_between_properties", Changed(SQUARE, "property float y", "comment y next\nproperty float y"),
         "Assimp's reader finds 1 properties of element \"vertex\", ours 3"},
        // Assimp reads the count of an element it does not know from its name: before the vertices it
        // reads their entries from the element's lines.
        {"unknown_element_before_the_vertices",
         Changed(Changed(SQUARE, CORNERS, "7\n" + CORNERS), "element vertex",
                 "element range_grid 1\nproperty uchar n\nelement vertex"),
         "Assimp's reader reads element \"range_grid\" with another name or count"},
        {"unknown_element_between_vertices_and_faces",
         Changed(Changed(SQUARE, "4 0 1 2 3", "7\n4 0 1 2 3"), "element face",
                 "element camera 1\nproperty uchar n\nelement face"),
         "Assimp's reader reads element \"camera\" with another name or count"},
        // After the comment Assimp reads on in what the longer line before left in its buffer.
        {"end_header_left_behind_a_comment",
         Changed(SQUARE, "end_header", "obj_info  end_header\ncomment c\nend_header"),
         "Assimp's reader starts the body elsewhere"},
        // Assimp drops a first body byte of 10 after the header.
        {"binary_body_starting_with_a_newline_byte",
         Changed(BinarySquare(), "end_header\n" + Bytes<float>({0}), "end_header\n" + Bytes<std::int32_t>({10})),
         "Assimp's reader starts the body elsewhere"},
        {"header_past_the_first_block",
         Changed(SQUARE, "made by hand", std::string(ai_utils::ASSIMP_PLY_BLOCK_SIZE, 'x')),
         "its header runs past the first block Assimp's reader reads"},
        {"many_materials",
         Changed(SQUARE, "end_header\n", "element material 1025\nproperty float diffuse_red\nend_header\n") +
             material_lines.substr(0, 1025 * 4),
         "it declares 1025 materials, more than 1024"},
        // Assimp builds the materials of every material element.
        {"many_materials_in_two_elements",
         Changed(SQUARE, "end_header\n",
                 "element material 600\nproperty float diffuse_red\nelement material 600\n"
                 "property float diffuse_red\nend_header\n") +
             material_lines.substr(0, 1200 * 4),
         "it declares 1200 materials, more than 1024"},
        // Assimp's binary body starts with the rest of the first block it read the header from.
        {"binary_header_of_the_whole_first_block", BinarySquareWithHeaderOf(ai_utils::ASSIMP_PLY_BLOCK_SIZE),
         "its header runs past the first block Assimp's reader reads"},
    };
    for (const Case& c : cases) ExpectRefusedBeforeAssimp(c);
}

// A text body of 100,000 points: its lines cross the blocks Assimp's reader reads the file in.
std::string ManyPoints()
{
    std::string body;
    for (int i = 0; i < 100000; ++i) body += std::to_string(i) + ".5 -" + std::to_string(i % 97) + " 1e-3\n";
    return "ply\nformat ascii 1.0\nelement vertex 100000\nproperty float x\nproperty float y\nproperty float z\n"
           "end_header\n" +
           body;
}

// Assimp reads one line per entry of a text body, whatever the values on it; ours reads values.
TEST(PlyCheckTest, RefusesTextEntriesNotOnALineOfTheirOwn)
{
    const std::string many_points = ManyPoints();
    ASSERT_GT(many_points.size(), ai_utils::ASSIMP_PLY_BLOCK_SIZE);
    const Case cases[] = {
        {"two_entries_on_a_line_after_the_first_block", Changed(many_points, "99998.5 -88 1e-3\n", "99998.5 -88 1e-3 "),
         "entry 99998 of element \"vertex\" holds more values than its properties"},
        {"value_assimp_cannot_read_after_the_first_block", Changed(many_points, "90000.5", "90000.5e"),
         "entry 90000 of element \"vertex\" is not one line of values as Assimp's reader reads them"},
        {"two_entries_on_a_line", Changed(SQUARE, "0 0 0\n1 0 0\n", "0 0 0 1 0 0\n"),
         "entry 0 of element \"vertex\" holds more values than its properties"},
        // The first line lacks a value, the next is no entry of its own: filled with zeros, the face's line
        // holds more values than its list, so the short entry is what is refused.
        {"entry_over_two_lines", Changed(SQUARE, "1 0 0\n", "1 0\n0\n"),
         "entry 1 of element \"vertex\" holds values for its first properties only"},
        {"entry_without_its_last_list",
         Changed(Changed(SQUARE, QUAD, "element face 2\n" + FACE_LISTS), "4 0 1 2 3\n", "3 0 1 2\n3 0 2 3 0\n"),
         "entry 0 of element \"face\" is not one line of values as Assimp's reader reads them"},
        {"short_entry_with_a_value_assimp_cannot_read",
         Changed(Changed(SQUARE, "property float z\n", "property float z\nproperty float nx\n"), CORNERS,
                 "0 0 0 1\n1 0 0\n1 1e 0\n0 1 0 1\n"),
         "entry 1 of element \"vertex\" holds values for its first properties only"},
        {"list_over_two_lines", Changed(SQUARE, "4 0 1 2 3", "4 0 1\n2 3"),
         "entry 0 of element \"face\" holds a list shorter than its length"},
        // Assimp skips one empty line, the second is an entry.
        {"empty_line_as_entry", Changed(SQUARE, "1 0 0\n", "\n\n1 0 0\n"),
         "entry 1 of element \"vertex\" is not one line of values as Assimp's reader reads them"},
        {"value_assimp_cannot_read", Changed(SQUARE, "1 1 0", "1 1e 0"),
         "entry 2 of element \"vertex\" is not one line of values as Assimp's reader reads them"},
    };
    for (const Case& c : cases) ExpectRefusedBeforeAssimp(c);
}

// Forms real files use, which Assimp reads soundly.
TEST(PlyCheckTest, SoundFilesStillLoad)
{
    const auto crlf_of = [](const std::string& text) {
        std::string crlf;
        for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return crlf;
    };
    const std::string crlf = crlf_of(SQUARE);
    const std::string attributes =
        "property float nx\nproperty float ny\nproperty float nz\nproperty uchar red\nproperty uchar green\n"
        "property uchar blue\nproperty float s\nproperty float t\nproperty float quality\n";
    std::string attributed = Changed(SQUARE, "property float z\n", "property float z\n" + attributes);
    attributed = Changed(attributed, CORNERS,
                         "0 0 0 0 0 1 255 0 0 0 0 1\n1 0 0 0 0 1 0 255 0 1 0 1\n1 1 0 0 0 1 0 0 255 1 1 1\n"
                         "0 1 0 0 0 1 9 9 9 0 1 1\n");
    const std::string texcoords =
        "element face 2\nproperty list uchar int vertex_indices\nproperty list uchar float texcoord\n";
    const std::string binary_texcoords =
        Changed(Changed(BinarySquare(), QUAD, texcoords), '\x04' + Bytes<std::int32_t>({0, 1, 2, 3}),
                '\x03' + Bytes<std::int32_t>({0, 1, 2}) + '\x06' + Bytes<float>({0, 0, 1, 0, 1, 1}) + '\x04' +
                    Bytes<std::int32_t>({0, 1, 2, 3}) + '\x08' + Bytes<float>({0, 0, 1, 0, 1, 1, 0, 1}));
    const Case cases[] = {
        {"square", SQUARE, ""},
        {"crlf", crlf, ""},
        {"normals_colours_uvs", attributed, ""},
        {"face_texcoords",
         Changed(Changed(SQUARE, QUAD, texcoords), "4 0 1 2 3\n",
                 "3 0 1 2 6 0 0 1 0 1 1\n4 0 1 2 3 8 0 0 1 0 1 1 0 1\n"),
         ""},
        {"comments_and_texture",
         Changed(SQUARE, "element face", "comment TextureFile square.png\nobj_info scanner\nelement face"), ""},
        {"spacing", Changed(Changed(SQUARE, "1 0 0\n", "  1\t0 0  \n"), "end_header", "end_header  "), ""},
        {"one_empty_line_between_entries", Changed(SQUARE, "1 0 0\n", "\n1 0 0\n"), ""},
        {"last_line_without_end", SQUARE.substr(0, SQUARE.size() - 1), ""},
        // Assimp keeps the last triangle of a strip (and leaks the others): one after a restart here.
        {"tristrips",
         Changed(Changed(SQUARE, QUAD, "element tristrips 1\nproperty list int int vertex_indices\n"), "4 0 1 2 3",
                 "5 3 -1 0 1 2"),
         ""},
        {"edges_and_a_material",
         Changed(SQUARE + "0 1\n1 0.5\n", "end_header",
                 "element edge 1\nproperty int vertex1\nproperty int vertex2\n"
                 "element material 1\nproperty float diffuse_red\nproperty float specular_power\nend_header"),
         ""},
        {"points", "ply\nformat ascii 1.0\n" + VERTICES + "end_header\n" + CORNERS, ""},
        // Numbers as Assimp's number readers take them: a ',' fraction, more than 19 digits that fit 64 bits,
        // a trailing point, and the lowest int.
        {"numbers_of_every_form",
         Changed(Changed(SQUARE + "-2147483648 +1\n", "end_header",
                         "element edge 1\nproperty int vertex1\nproperty int vertex2\nend_header"),
                 "1 1 0\n", "1,0 10000000000000000000.5e-19 -0.\n"),
         ""},
        {"many_points", ManyPoints(), ""},
        {"many_points_crlf", crlf_of(ManyPoints()), ""},
        {"binary", BinarySquare(), ""},
        {"binary_big_endian", BinarySquare("big", true), ""},
        {"binary_crlf_header", Changed(BinarySquare(), "end_header\n", "end_header\r\n"), ""},
        {"binary_face_texcoords", binary_texcoords, ""},
        {"binary_header_one_byte_short_of_the_first_block",
         BinarySquareWithHeaderOf(ai_utils::ASSIMP_PLY_BLOCK_SIZE - 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.Write(std::string(c.name) + ".ply", c.bytes);
        EXPECT_EQ(Check(path), "");
        zolt::AssimpImporter importer;
        EXPECT_TRUE(importer.LoadFile(path));
        EXPECT_EQ(importer.GetMeshCount() + importer.GetPointCloudCount(), 1u);
    }
}

// Assimp's own PLY writer gives the vertices of meshes without the colours others have three colour values
// for four properties (the fixture: a plain triangle, a coloured plane and a plain plane, from a Blender
// scene through "assimp export"). Assimp's reader then reads the missing alpha from what longer lines left
// in its line buffer (alpha 25/255 on two vertices of the fixture). The check completes such entries with
// zeros, the value Assimp gives where nothing was left, and Assimp reads that text.
TEST(PlyCheckTest, EntriesWithoutTheirLastValuesReadAsZeros)
{
    const std::string path = std::string(NEVO_TEST_DATA_DIR) + "/ply/assimp_written_mixed_colours.ply";
    const zolt::io::MappedFile file(path);
    ai_utils::PlyHeader header;
    ASSERT_EQ(ai_utils::ParsePlyHeader(file.Data(), file.Size(), header), "");
    bool short_entries = false;
    EXPECT_EQ(ai_utils::CheckPlyForAssimp(file, header, &short_entries),
              "entry 0 of element \"vertex\" holds values for its first properties only");
    EXPECT_TRUE(short_entries);
    const std::vector<char> filled = ai_utils::FillShortPlyEntries(file, header);
    const std::string text(filled.begin(), filled.end());
    EXPECT_NE(text.find("\n0 200 -100 0 1 -4.37113954e-08 0.5 1 0 0 0 0\n"), std::string::npos);
    EXPECT_NE(text.find("\n-50 2.18556943e-06 50 0 1 -4.37113883e-08 0 0 0 0 187 255\n"), std::string::npos);
    EXPECT_EQ(text.size(), file.Size() + 2 * 7);
    EXPECT_EQ(ai_utils::CheckPlyForAssimp(zolt::io::MappedFile(filled.data(), filled.size()), header, &short_entries),
              "");
    EXPECT_FALSE(short_entries);

    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    ASSERT_TRUE(importer.LoadFile(path));
    ASSERT_EQ(importer.GetMeshCount(), 1u);
    zolt::Mesh mesh;
    ASSERT_TRUE(importer.GetMesh(mesh, 0));
    EXPECT_EQ(mesh.triangulation->GetFaceCount(), 5u);
    const zolt::PointCloud& points = *mesh.points;
    ASSERT_EQ(points.GetSize(), 11u);
    ASSERT_TRUE(points.HasProperty(zolt::PointCloud::COLORS));
    for (std::uint32_t i = 0; i < points.GetSize(); ++i) {
        const glm::vec3 p = points.GetPositions()[i];
        const zolt::Color3f c = points.GetColors()[i];
        SCOPED_TRACE(i);
        if (std::abs(p.x) < 60.0f && std::abs(p.y) < 1.0f) {
            // The coloured plane: blue 187, red and green 254 where the corner has them.
            EXPECT_NEAR(c.b, 187.0f / 255.0f, 1e-6f);
            EXPECT_TRUE(c.r == 0.0f || std::abs(c.r - 254.0f / 255.0f) < 1e-6f);
        } else {
            EXPECT_EQ(glm::vec3(c.r, c.g, c.b), glm::vec3(0.0f));
        }
    }
    for (const auto& line : capture.Messages()) EXPECT_NE(line.type, ulog::Type::Error) << line.message;
}

// Zeros stand only for single values at an entry's end, and may not more than double a file.
TEST(PlyCheckTest, FillsOnlyLastSingleValuesAndNoMoreThanTheFileHolds)
{
    std::string properties;
    for (int i = 0; i < 64; ++i) properties += "property float p" + std::to_string(i) + "\n";
    std::string rows;
    for (int i = 0; i < 1000; ++i) rows += "0 0 0\n";
    const std::string many_missing = "ply\nformat ascii 1.0\nelement vertex 1000\nproperty float x\nproperty float y\n"
                                     "property float z\n" +
                                     properties + "end_header\n" + rows;
    const std::string texcoords = "element face 1\n" + FACE_LISTS;
    struct FillCase {
        const char* name;
        std::string text;
        std::string filled;
    };
    const FillCase cases[] = {
        {"alpha_missing", Changed(Changed(SQUARE, "property float z\n", "property float z\nproperty uchar alpha\n"),
                                  "1 0 0\n", "1 0 0 9\n"),
         Changed(Changed(SQUARE, "property float z\n", "property float z\nproperty uchar alpha\n"), CORNERS,
                 "0 0 0 0\n1 0 0 9\n1 1 0 0\n0 1 0 0\n")},
        {"list_missing", Changed(SQUARE, QUAD, texcoords), ""},
        // An entry of blanks alone holds none of its values: it is no short entry, and no zeros stand for it.
        {"blanks_only", Changed(SQUARE, "1 0 0\n", " \t \n"), ""},
        {"nothing_missing", SQUARE, ""},
        {"more_zeros_than_the_file", many_missing, ""},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        const zolt::io::MappedFile file(scratch.Write(std::string(c.name) + ".ply", c.text));
        ai_utils::PlyHeader header;
        ASSERT_EQ(ai_utils::ParsePlyHeader(file.Data(), file.Size(), header), "");
        const std::vector<char> filled = ai_utils::FillShortPlyEntries(file, header);
        EXPECT_EQ(std::string(filled.begin(), filled.end()), c.filled);
    }
    // The import refuses the last before: a text of 67 values per entry cannot hold 1000 entries in its size.
    const std::string path = scratch.Write("many_missing.ply", many_missing);
    ScopedLogCapture capture;
    zolt::AssimpImporter importer;
    EXPECT_FALSE(importer.LoadFile(path));
    EXPECT_TRUE(LoggedRefusal(capture, path, "element \"vertex\" declares 1000 entries, more than the file holds"));
    // Nor is the entry of blanks read as zeros.
    EXPECT_FALSE(importer.LoadFile((scratch.Folder() / "blanks_only.ply").string()));
}

}  // namespace
