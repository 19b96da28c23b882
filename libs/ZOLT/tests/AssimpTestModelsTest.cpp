#include "ZOLT/src/io/Importer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "Utils/tests/LogTestSupport.h"
#include "SampleModelsTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"

// Runs the importer over the sample models of Debian's assimp-testmodels package (files nobody here
// wrote) and compares what it finds with what Assimp itself reports for the same file.
namespace {

namespace fs = std::filesystem;

fs::path FindModels() { return zolt::testing::FindSampleModels(); }

std::vector<fs::path> SampleFiles(const fs::path& models) { return zolt::testing::SampleModelFiles(models, true); }

// Vertices of every mesh the node tree uses, counted once per use. A mesh of point statements counts a
// point for each one, as the import keeps them: Assimp joins those alike.
std::uint64_t CountUsedVertices(const aiScene& scene, const aiNode* node)
{
    std::uint64_t count = 0;
    for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
        const aiMesh& mesh = *scene.mMeshes[node->mMeshes[i]];
        if (mesh.mPrimitiveTypes != aiPrimitiveType_POINT || mesh.mNumFaces == 0) {
            count += mesh.mNumVertices;
            continue;
        }
        for (unsigned int f = 0; f < mesh.mNumFaces; ++f) count += mesh.mFaces[f].mNumIndices;
    }
    for (unsigned int i = 0; i < node->mNumChildren; ++i) count += CountUsedVertices(scene, node->mChildren[i]);
    return count;
}

void ExpectSoundCloud(const zolt::PointCloud& cloud)
{
    if (!cloud.HasNormals()) return;
    for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) {
        const float length = glm::length(cloud.GetNormals()[i]);
        ASSERT_TRUE(length == 0.0f || std::abs(length - 1.0f) < 1e-3f) << "normal " << i << " has length " << length;
    }
}

TEST(AssimpTestModelsTest, SampleModelsImportSoundlyOrAreRefusedClearly)
{
    const fs::path models = FindModels();
    if (models.empty()) GTEST_SKIP() << "the assimp-testmodels package is not installed";
    const std::vector<fs::path> files = SampleFiles(models);
    ASSERT_GE(files.size(), 40u);

    std::size_t loaded = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        utils::testing::ScopedLogCapture capture;
        zolt::Importer importer;
        const bool ok = importer.LoadFile(file.string());
        if (!ok) {
            // Every refusal says so at error level.
            const auto& lines = capture.Messages();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [](const auto& line) { return line.type == ulog::Type::Error; }));
            continue;
        }
        ++loaded;

        std::uint64_t vertices = 0;
        std::vector<zolt::Mesh> meshes = importer.GetAllMeshes();
        ASSERT_EQ(meshes.size(), importer.GetMeshCount());
        for (const zolt::Mesh& mesh : meshes) {
            ASSERT_NE(mesh.points, nullptr);
            ASSERT_NE(mesh.triangulation, nullptr);
            ASSERT_NE(mesh.material, nullptr);
            vertices += mesh.points->GetSize();
            for (const glm::uvec3& face : mesh.triangulation->GetFaces()) {
                ASSERT_LT(std::max({face.x, face.y, face.z}), mesh.points->GetSize());
            }
            ExpectSoundCloud(*mesh.points);
        }
        for (std::uint64_t i = 0; i < importer.GetPointCloudCount(); ++i) {
            zolt::PointCloud cloud;
            ASSERT_TRUE(importer.GetPointCloud(cloud, i));
            vertices += cloud.GetSize();
            ExpectSoundCloud(cloud);
        }
        for (std::uint32_t i = 0; i < importer.GetSkeletonCount(); ++i) {
            zolt::Skeleton skeleton;
            ASSERT_TRUE(importer.GetSkeleton(skeleton, i));
        }
        std::vector<zolt::SkeletonAction> actions;
        importer.GetAllSkeletonActions(actions);
        for (const zolt::SkeletonAction& action : actions) {
            EXPECT_TRUE(std::isfinite(action.frame_rate) && action.frame_rate > 0.0f);
        }

        // Assimp's own reading of the same file with the same steps (the file passed our checks above).
        Assimp::Importer reference;
        reference.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
        const aiScene* scene =
            reference.ReadFile(file.string(), aiProcess_JoinIdenticalVertices | aiProcess_Triangulate |
                                                  aiProcess_GenSmoothNormals | aiProcess_OptimizeMeshes);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(vertices, CountUsedVertices(*scene, scene->mRootNode));
        if (file.extension() == ".bvh") {
            EXPECT_EQ(importer.GetSkeletonCount(), 1u);
            EXPECT_EQ(importer.GetMeshCount(), 0u);  // no made-up mesh of bone shapes beside it
        }
    }
    // Most samples are readable; the package also ships broken files on purpose.
    EXPECT_GE(loaded * 2, files.size());
}

// FBX files that carry their pictures inside: each textured part gets the decoded picture, of the size
// Assimp's reading of the embedded bytes reports, and no file name.
TEST(AssimpTestModelsTest, EmbeddedPicturesReachTheMaterials)
{
    const fs::path models = FindModels();
    if (models.empty()) GTEST_SKIP() << "the assimp-testmodels package is not installed";
    struct Case {
        const char* file;
        std::uint16_t width;
        std::uint16_t height;
    };
    const Case cases[] = {
        {"FBX/embedded_ascii/box.FBX", 512, 512},
        {"FBX/embedded_ascii/box_embedded_texture_fragmented.fbx", 1024, 1024},
        // A TGA picture, which the file's format hint names.
        {"FBX/box_orphant_embedded_texture.fbx", 256, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        utils::testing::ScopedLogCapture capture;
        zolt::Importer importer;
        ASSERT_TRUE(importer.LoadFile((models / c.file).string()));
        const std::vector<zolt::Mesh> meshes = importer.GetAllMeshes();
        ASSERT_FALSE(meshes.empty());
        for (const zolt::Mesh& mesh : meshes) {
            ASSERT_NE(mesh.material, nullptr);
            const auto picture = mesh.material->GetEmbeddedTexture(zolt::MaterialTextures::Diffuse);
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->GetWidth(), c.width);
            EXPECT_EQ(picture->GetHeight(), c.height);
            EXPECT_EQ(mesh.material->GetTextureFile(zolt::MaterialTextures::Diffuse), "");
        }
        for (const auto& line : capture.Messages()) EXPECT_NE(line.type, ulog::Type::Error) << line.message;
    }
}

}  // namespace
