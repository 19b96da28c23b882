#include "ZOLT/src/io/AssimpImporter.h"
#include "ZOLT/src/io/assimp/internal/ObjVertexColors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <assimp/scene.h>

#include <glm/glm.hpp>

#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ScratchFolderTestSupport.h"

// OBJ files whose objects carry vertex colours or not: each object gets the colours of its own vertex lines,
// and an object without any gets none.
namespace {

const zolt_test::ScratchFolder scratch("zolt_obj_vertex_colors");

// The colour a coloured vertex is written with: its position, brought between 0 and 1.
glm::vec3 ColorAt(const glm::vec3& position) { return (position + glm::vec3(1.0f)) / 8.0f; }

// What each mesh read holds: its name, and per vertex its position and colour, if it has colours.
struct ReadMesh {
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> colors;
};

std::vector<ReadMesh> ReadMeshes(const std::string& path)
{
    zolt::AssimpImporter importer(path);
    std::vector<ReadMesh> read;
    const std::vector<std::string> names = importer.GetMeshNames();
    for (std::size_t m = 0; m < names.size(); ++m) {
        zolt::Mesh mesh_read;
        EXPECT_TRUE(importer.GetMesh(mesh_read, m));
        const zolt::PointCloud& points = *mesh_read.points;
        ReadMesh mesh{names[m], {points.GetPositions(), points.GetPositions() + points.GetSize()}, {}};
        for (std::uint32_t i = 0; points.HasColors() && i < points.GetSize(); ++i) {
            const zolt::Color3f& color = points.GetColors()[i];
            mesh.colors.emplace_back(color.r, color.g, color.b);
        }
        read.push_back(mesh);
    }
    return read;
}

void ExpectColor(const glm::vec3& read, const glm::vec3& expected, const glm::vec3& at)
{
    EXPECT_LT(glm::length(read - expected), 1e-4f)
        << "vertex at " << at.x << ", " << at.y << ", " << at.z << " has " << read.r << ", " << read.g << ", " << read.b;
}

// Small files by hand: objects of one triangle each, object k at height k, its vertices written with a colour
// where its pattern says 'c'. Vertices without a colour in an object that has some are white.
TEST(ObjVertexColorsTest, EachObjectGetsItsOwnColours)
{
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        std::string line_end = "\n";
    };
    const Case cases[] = {
        {"second coloured", {"---", "ccc"}},
        {"first coloured", {"ccc", "---"}},
        {"first and last coloured", {"ccc", "---", "ccc"}},
        {"middle coloured", {"---", "ccc", "---"}},
        {"all coloured", {"ccc", "ccc"}},
        {"none coloured", {"---", "---"}},
        {"one vertex uncoloured", {"---", "c-c", "ccc"}},
        {"Windows line ends", {"---", "ccc", "---", "ccc"}, "\r\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::string text = "# written by hand" + test.line_end;
        for (std::size_t k = 0; k < test.objects.size(); ++k) {
            text += "o Part" + std::to_string(k) + test.line_end;
            const glm::vec3 corners[3] = {{0, 0, k}, {1, 0, k}, {0, 1, k}};
            for (int c = 0; c < 3; ++c) {
                const glm::vec3& p = corners[c];
                text += "v " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
                const glm::vec3 color = ColorAt(p);
                if (test.objects[k][c] == 'c') {
                    text += " " + std::to_string(color.r) + " " + std::to_string(color.g) + " " + std::to_string(color.b);
                }
                text += test.line_end;
            }
            const std::size_t first = 3 * k + 1;
            text += "f " + std::to_string(first) + " " + std::to_string(first + 1) + " " + std::to_string(first + 2) +
                    test.line_end;
        }
        const std::vector<ReadMesh> meshes = ReadMeshes(scratch.Write("parts.obj", text));
        ASSERT_EQ(meshes.size(), test.objects.size());
        for (std::size_t k = 0; k < meshes.size(); ++k) {
            const ReadMesh& mesh = meshes[k];
            SCOPED_TRACE(mesh.name);
            EXPECT_EQ(mesh.name, "Part" + std::to_string(k));
            const std::string& pattern = test.objects[k];
            ASSERT_EQ(!mesh.colors.empty(), pattern.find('c') != std::string::npos);
            ASSERT_EQ(mesh.positions.size(), 3u);
            for (std::size_t i = 0; i < mesh.colors.size(); ++i) {
                const glm::vec3& p = mesh.positions[i];
                ASSERT_EQ(p.z, static_cast<float>(k));
                const std::size_t corner = p.x > 0.5f ? 1 : p.y > 0.5f ? 2 : 0;
                ExpectColor(mesh.colors[i], pattern[corner] == 'c' ? ColorAt(p) : glm::vec3(1.0f), p);
            }
        }
    }
}

// Colours go with the vertex lines, not with the object the lines stand in: a face may name vertices written
// under another object.
TEST(ObjVertexColorsTest, ColoursFollowTheVerticesFacesName)
{
    const std::string text = "o Plain\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                             "o Coloured\nv 0 0 1 0.1 0.2 0.3\nv 1 0 1 0.4 0.5 0.6\nv 0 1 1 0.7 0.8 0.9\nf 4 5 6\n"
                             "o Borrowing\nf 1 2 3\n";
    const std::vector<ReadMesh> meshes = ReadMeshes(scratch.Write("borrowing.obj", text));
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0].name, "Coloured");
    ASSERT_EQ(meshes[0].colors.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const glm::vec3& p = meshes[0].positions[i];
        const float first = p.x > 0.5f ? 0.4f : p.y > 0.5f ? 0.7f : 0.1f;
        ExpectColor(meshes[0].colors[i], glm::vec3(first, first + 0.1f, first + 0.2f), p);
    }
    EXPECT_EQ(meshes[1].name, "Borrowing");
    EXPECT_TRUE(meshes[1].colors.empty());
}

// Vertex lines the reader takes otherwise than as three or six numbers (a fourth coordinate, a line continued
// on the next) beside coloured ones: which colour is whose cannot be told, and no object gets any.
TEST(ObjVertexColorsTest, ColoursThatCannotBeToldApartAreLeftOut)
{
    const std::string coloured = "o Coloured\nv 0 0 1 0.1 0.2 0.3\nv 1 0 1 0.4 0.5 0.6\nv 0 1 1 0.7 0.8 0.9\nf 1 2 3\n";
    const std::string cases[] = {
        coloured + "o Weighed\nv 0 0 2 1\nv 2 0 4 2\nv 0 1 2 1\nf 4 5 6\n",
        coloured + "o Continued\nv 0 0 \\\n2\nv 1 0 2\nv 0 1 2\nf 4 5 6\n",
        // The reader takes the vertex line after a continued comment for the comment's rest.
        coloured + "# a comment that goes on \\\nv 5 5 5\no Plain\nv 0 0 2\nv 1 0 2\nv 0 1 2\nf 4 5 6\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        utils::testing::ScopedLogCapture capture;
        const std::vector<ReadMesh> meshes = ReadMeshes(scratch.Write("untold.obj", text));
        ASSERT_EQ(meshes.size(), 2u);
        for (const ReadMesh& mesh : meshes) EXPECT_TRUE(mesh.colors.empty()) << mesh.name;
        bool warned = false;
        for (const auto& message : capture.Messages()) {
            warned = warned || message.message.find("its colours are left out") != std::string::npos;
        }
        EXPECT_TRUE(warned);
    }
}

// The numbers a mixed file is read with name its vertex lines; numbers that name none (Assimp's reading
// taking the lines otherwise) leave every mesh without colours.
TEST(ObjVertexColorsTest, NumbersNameTheVertexLines)
{
    const std::string text = "v 0 0 0\nvn 0 0 1\nv\t1 0 0 0.5 0.25 1\n v 9 9 9\nv 0 1 0\n";
    const ai_utils::ObjVertexColors colors = ai_utils::NumberObjVertices(text.data(), text.size());
    ASSERT_TRUE(colors.mixed);
    ASSERT_TRUE(colors.numbered);
    EXPECT_EQ(std::string(colors.numbered_text.begin(), colors.numbered_text.end()),
              "v 0 0 0 0 0 0\nvn 0 0 1\nv 1 0 0 1 0 0\n v 9 9 9\nv 0 1 0 2 0 0\n");
    ASSERT_EQ(colors.colors.size(), 3u);
    EXPECT_FALSE(colors.colors[0].has_value());
    ASSERT_TRUE(colors.colors[1].has_value());
    EXPECT_EQ(colors.colors[1]->b, 1.0f);

    struct Case {
        const char* name;
        std::vector<aiColor4D> numbers;
        bool colored;
    };
    const Case cases[] = {
        {"numbers of the lines", {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}}, true},
        {"uncoloured lines only", {{0, 0, 0, 1}, {2, 0, 0, 1}}, false},
        {"a number past the lines", {{0, 0, 0, 1}, {3, 0, 0, 1}}, false},
        {"a number in the high part past the lines", {{1, 1, 0, 1}}, false},
        {"a fraction", {{1.5f, 0, 0, 1}}, false},
        {"a negative number", {{-1, 0, 0, 1}}, false},
        {"a third part", {{1, 0, 1, 1}}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        aiScene scene;
        scene.mNumMeshes = 1;
        scene.mMeshes = new aiMesh*[1]{new aiMesh()};
        aiMesh& mesh = *scene.mMeshes[0];
        mesh.mNumVertices = static_cast<unsigned int>(test.numbers.size());
        mesh.mVertices = new aiVector3D[mesh.mNumVertices];
        mesh.mColors[0] = new aiColor4D[mesh.mNumVertices];
        std::copy(test.numbers.begin(), test.numbers.end(), mesh.mColors[0]);
        ai_utils::SetObjVertexColors(scene, colors, "model.obj");
        ASSERT_EQ(mesh.mColors[0] != nullptr, test.colored);
        if (test.colored) {
            EXPECT_EQ(mesh.mColors[0][0], aiColor4D(1, 1, 1, 1));
            EXPECT_EQ(mesh.mColors[0][1], aiColor4D(0.5f, 0.25f, 1, 1));
        }
    }
}

// Blender's scene of five objects, one of them, the plane, coloured (data/obj_colours, see
// write_colours.py there): the plane has its colours, the others none.
TEST(ObjVertexColorsTest, BlendersSceneColoursItsPlaneOnly)
{
    const std::vector<ReadMesh> meshes = ReadMeshes(std::string(NEVO_TEST_DATA_DIR) + "/obj_colours/scene.obj");
    ASSERT_EQ(meshes.size(), 5u);
    const char* const names[] = {"Cube", "Cone", "Plane", "Cylinder", "Ico"};
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        SCOPED_TRACE(names[m]);
        EXPECT_EQ(meshes[m].name, names[m]);
        EXPECT_EQ(meshes[m].colors.empty(), m != 2);
    }
    const ReadMesh& plane = meshes[2];
    ASSERT_EQ(plane.colors.size(), plane.positions.size());
    ASSERT_FALSE(plane.colors.empty());
    for (std::size_t i = 0; i < plane.colors.size(); ++i) {
        // Blender's axes (x, y, z) are written as (x, z, -y); its colours in sRGB, 0.25 as 0.5371.
        const glm::vec3& p = plane.positions[i];
        ExpectColor(plane.colors[i], glm::vec3((p.x - 2.0f) / 2.0f, (1.0f - p.z) / 2.0f, 0.5371f), p);
    }
}

}  // namespace
