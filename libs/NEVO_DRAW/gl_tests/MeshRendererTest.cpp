/*
 * Draws small meshes through MeshRenderer and SkinnedMeshRenderer and reads single pixels back to
 * check what a style shows. Square builds the geometry with just the vertex properties a case asks
 * for, a Drawn renderer takes it, Frame draws it with a GeometryStyle, and ColorAt and NormalAt
 * sample the result. Colours are compared exactly, so the cases rely on pure colours, nearest
 * filtering or unlit materials. Some cases draw one renderer several times, so what an earlier
 * step set on the renderer or the style still holds in the next frame.
 */
#include <stdexcept>

#include "ElementDrawSupport.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/MeshRenderer.h"
#include "NEVO_DRAW/src/SkinnedMeshRenderer.h"
#include "QOR/Texture2D.h"
#include "ZOLT/src/Triangulation.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

// A square from (-0.8, -0.8) to (0.8, 0.8) of two triangles, with the properties asked for.
zolt::Mesh Square(bool normals, bool uvs, bool colors, bool faces = true)
{
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.points->Resize(4);
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        // Maps a unit corner to the square's range: 0 gives 1.6 * (0 - 0.5) = -0.8 and 1 gives
        // 0.8.
        mesh.points->GetPositions()[i] = glm::vec3(1.6f * (corners[i] - 0.5f), 0.0f);
    }
    if (normals) {
        mesh.points->AddNormals();
        std::fill(mesh.points->GetNormals(), mesh.points->GetNormals() + 4, glm::vec3(0, 0, 1));
    }
    if (uvs) {
        mesh.points->AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
        // The unit corners serve as coordinates unchanged, so u runs from 0 at x = -0.8 to 1 at x
        // = 0.8. The cast has to match the Vec2 type the property was added with.
        std::copy(corners, corners + 4, static_cast<glm::vec2*>(mesh.points->GetVoidData(zolt::PointCloud::UVS)));
    }
    if (colors) {
        mesh.points->AddColors();
        std::fill(mesh.points->GetColors(), mesh.points->GetColors() + 4, zolt::Color3f(0, 0, 1));
    }
    if (faces) {
        mesh.triangulation = std::make_shared<zolt::Triangulation>();
        // Both triangles share the diagonal 0-2 and run counterclockwise seen from +z, the side
        // the normals point to.
        mesh.triangulation->SetFaces({glm::uvec3(0, 1, 2), glm::uvec3(0, 2, 3)});
    }
    return mesh;
}

using MeshRendererTest = ElementDrawTest;

TEST_F(MeshRendererTest, TexturedMeshShowsItsTexture)
{
    auto texture = qor::Texture2D::Create(2, 1, GL_RGB8);
    const std::uint8_t texels[] = {255, 255, 0, 0, 255, 255};
    // A row is 2 * 3 = 6 bytes without padding, while OpenGL's default alignment of 4 would take
    // rows to be 8 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture->SetData(GL_RGB, GL_UNSIGNED_BYTE, texels);
    texture->SetFiltering(GL_NEAREST);
    Drawn<MeshRenderer> renderer(Square(true, true, false));
    GeometryStyle style;
    style.colorSource = 6;
    style.colorTexture = texture;
    style.normalSource = FacesStyle::PointNormals;
    Frame(renderer, style);
    SaveColors("element_mesh_textured.png");
    // At x = -0.4, u is -0.4 / 1.6 + 0.5 = 0.25, the middle of the yellow texel; at x = 0.4 it is
    // 0.75, the middle of the cyan one. The fourth value is 1 here, but 0 in the cases that turn
    // lighting off.
    EXPECT_EQ(ColorAt(PixelOf(-0.4f, 0.1f).x, PixelOf(-0.4f, 0.1f).y), (Code{255, 255, 0, 1}));
    EXPECT_EQ(ColorAt(PixelOf(0.4f, 0.1f).x, PixelOf(0.4f, 0.1f).y), (Code{0, 255, 255, 1}));
    EXPECT_EQ(glm::vec3(NormalAt(32, 20)), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(MeshRendererTest, CustomColoursReplaceTheMeshColours)
{
    Drawn<MeshRenderer> renderer(Square(false, false, true));
    GeometryStyle style;
    style.colorSource = 3;
    style.surfaceMaterial.useLighting = false;
    Frame(renderer, style);
    EXPECT_EQ(ColorAt(32, 20), (Code{0, 0, 255, 0}));
    renderer.SetCustomColors(std::vector<zolt::Color3f>(4, zolt::Color3f(1, 0, 0)));
    // Three colours for four vertices must be refused whole: the next frame still has to be red,
    // with no green in it.
    EXPECT_THROW(renderer.SetCustomColors(std::vector<zolt::Color3f>(3, zolt::Color3f(0, 1, 0))), std::runtime_error);
    Frame(renderer, style);
    EXPECT_EQ(ColorAt(32, 20), (Code{255, 0, 0, 0}));

    Drawn<MeshRenderer> uncoloured(Square(false, false, false));
    // The mesh brings no colours, so the first call has to supply them and the second to replace
    // them: yellow must show, not green.
    uncoloured.SetCustomColors(std::vector<zolt::Color3f>(4, zolt::Color3f(0, 1, 0)));
    uncoloured.SetCustomColors(std::vector<zolt::Color3f>(4, zolt::Color3f(1, 1, 0)));
    Frame(uncoloured, style);
    EXPECT_EQ(ColorAt(32, 20), (Code{255, 255, 0, 0}));
}

// Incomplete meshes never crash: no cloud, no faces, coordinates without normals (as an imported OBJ
// may have them), no points at all.
TEST_F(MeshRendererTest, IncompleteMeshesDrawWhatTheyHave)
{
    GeometryStyle style;
    style.renderMode = GeometryStyle::SolidAndWires;
    style.showNormals = true;
    style.surfaceMaterial.useLighting = false;
    const Code grey = Bytes(style.surfaceMaterial.color, 0);

    Drawn<MeshRenderer> uvsWithoutNormals(Square(false, true, false));
    Frame(uvsWithoutNormals, style);
    EXPECT_EQ(ColorAt(40, 20), grey);

    zolt::Mesh noFaces = Square(true, false, false, false);
    Drawn<MeshRenderer> points(noFaces);
    Frame(points, style);
    EXPECT_EQ(ColorAt(40, 20), BACKGROUND);  // no faces, and no polygon error either
    style.renderMode = GeometryStyle::Points;
    style.pointSize = 4.0f;
    style.showNormals = false;  // seen end on, they would cover the points
    Frame(points, style);
    EXPECT_EQ(ColorAt(PixelOf(0.79f, 0.79f).x, PixelOf(0.79f, 0.79f).y), grey);

    for (const zolt::Mesh& empty : {zolt::Mesh(), Square(false, false, false)}) {
        // The list's elements are const, so resetting the triangulation needs a copy. The second
        // mesh keeps a cloud of zero points, and its faces go because they would index vertices
        // that are gone.
        zolt::Mesh mesh = empty;
        if (mesh.points) {
            mesh.points->Resize(0);
            mesh.triangulation.reset();
        }
        Drawn<MeshRenderer> renderer(mesh);
        Frame(renderer, style);
        EXPECT_EQ(ColorAt(40, 20), BACKGROUND);
        EXPECT_NO_THROW(renderer.SetCustomColors({}));
        // Neither mesh has a vertex, so an empty list is the right count and a single colour is
        // one too many.
        EXPECT_THROW(renderer.SetCustomColors({zolt::Color3f()}), std::runtime_error);
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(MeshRendererTest, SkinnedMeshBuildsItsBoneCountProgramsAndShowsOnlyItsWireframe)
{
    zolt::Armature armature;
    armature.AddBoneToRoot("root", glm::vec3(0.0f, 1.0f, 0.0f));
    armature.AddBone("tip", "root", glm::vec3(0.0f, 2.0f, 0.0f));
    armature.SetMesh(Square(true, false, false), std::vector<zolt::VertexSkinData>(4));
    Drawn<SkinnedMeshRenderer> renderer(armature);
    // The two bones, root and tip, give the name its B2. No bone matrices are held until SetPose
    // is called at the end.
    EXPECT_EQ(renderer.GetFacesProgramName(), "VIS_SKINNED_MESH_B2");
    EXPECT_EQ(renderer.GetBoneMatrixCount(), 0u);

    GeometryStyle style;
    style.wireColor = zolt::Color3f(0, 1, 0);
    Frame(renderer, style);
    EXPECT_TRUE(programs_.Exist("VIS_SKINNED_MESH_B2")) << LogText();
    EXPECT_TRUE(programs_.Exist(renderer.GetPointsProgramName())) << LogText();
    EXPECT_FALSE(programs_.Exist(VIS_GEOM_FACES));
    EXPECT_EQ(ColorAt(40, 20), BACKGROUND);  // solid draws nothing

    style.renderMode = GeometryStyle::Wires;
    Frame(renderer, style);
    // x = -0.79 lies just inside the left edge at -0.8, where the wire runs.
    EXPECT_EQ(ColorAt(PixelOf(-0.79f, 0.3f).x, PixelOf(-0.79f, 0.3f).y), (Code{0, 255, 0, 0}));

    // A second armature of as many bones builds nothing new.
    const auto before = programs_.GetAllProgramNames().size();
    Drawn<SkinnedMeshRenderer> twin(armature);
    twin.LoadPrograms(programs_);
    EXPECT_EQ(programs_.GetAllProgramNames().size(), before);

    renderer.SetPose(armature.GetCurrentPose());
    EXPECT_EQ(renderer.GetBoneMatrixCount(), 2u);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace nevo::draw::testing
