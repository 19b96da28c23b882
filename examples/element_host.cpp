// A headless host of the element renderers: one scene with a point cloud in per-vertex colours,
// instanced spheres, a textured mesh, a skinned mesh with its skeleton posed, a skeleton in each of its
// three looks and a billboard, lit by three camera-relative lights, written to "elements.png".
// Needs a display (run it under xvfb-run on a machine without one). Optional argument: the asset
// directory holding "shaders/".

#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "NEVO_DRAW/src/BillboardRenderer.h"
#include "NEVO_DRAW/src/BillboardStyle.h"
#include "NEVO_DRAW/src/GeometryRenderer.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/MeshRenderer.h"
#include "NEVO_DRAW/src/PointCloudRenderer.h"
#include "NEVO_DRAW/src/PointCloudStyle.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/SkeletonRenderer.h"
#include "NEVO_DRAW/src/SkeletonStyle.h"
#include "NEVO_DRAW/src/SkinnedMeshRenderer.h"
#include "NEVO_DRAW/src/shader/Light.h"
#include "QOR/FrameBuffer.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/Texture2D.h"
#include "QOR/Window.h"
#include "OffscreenTarget.h"
#include "ZOLT/src/Armature.h"
#include "ZOLT/src/Triangulation.h"

namespace {

using namespace nevo::draw;

constexpr float PI = 3.14159265f;

// A sphere of points around the centre, coloured by direction.
zolt::PointCloud ColouredSphere(const glm::vec3& center, float radius, std::uint32_t rings)
{
    zolt::PointCloud cloud;
    cloud.Resize(rings * rings * 2);
    cloud.AddNormals();
    cloud.AddColors();
    std::uint32_t i = 0;
    for (std::uint32_t a = 0; a < rings; ++a) {
        for (std::uint32_t b = 0; b < 2 * rings; ++b, ++i) {
            const float theta = PI * (static_cast<float>(a) + 0.5f) / static_cast<float>(rings);
            const float phi = PI * static_cast<float>(b) / static_cast<float>(rings);
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            cloud.GetPositions()[i] = center + radius * n;
            cloud.GetNormals()[i] = n;
            cloud.GetColors()[i] = zolt::Color3f(0.5f + 0.5f * n.x, 0.5f + 0.5f * n.y, 0.5f + 0.5f * n.z);
        }
    }
    return cloud;
}

// A grid of (n + 1)^2 vertices over a square of the given size in the z = 0 plane, with texture
// coordinates; `bend` lifts it into a wave.
zolt::Mesh Sheet(float size, std::uint32_t n, float bend)
{
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.points->Resize((n + 1) * (n + 1));
    mesh.points->AddNormals();
    mesh.points->AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
    auto* uvs = static_cast<glm::vec2*>(mesh.points->GetVoidData(zolt::PointCloud::UVS));
    std::vector<glm::uvec3> faces;
    for (std::uint32_t y = 0; y <= n; ++y) {
        for (std::uint32_t x = 0; x <= n; ++x) {
            const std::uint32_t i = y * (n + 1) + x;
            const glm::vec2 uv(static_cast<float>(x) / static_cast<float>(n), static_cast<float>(y) / static_cast<float>(n));
            const float z = bend * std::sin(uv.x * PI);
            mesh.points->GetPositions()[i] = glm::vec3((uv - 0.5f) * size, z);
            mesh.points->GetNormals()[i] = glm::normalize(glm::vec3(-bend * PI / size * std::cos(uv.x * PI), 0.0f, 1.0f));
            uvs[i] = uv;
            if (x < n && y < n) {
                faces.emplace_back(i, i + 1, i + n + 2);
                faces.emplace_back(i, i + n + 2, i + n + 1);
            }
        }
    }
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces(faces);
    return mesh;
}

// An 8 x 8 checker of two colours, sharp.
std::shared_ptr<qor::Texture2D> Checker(const glm::u8vec3& a, const glm::u8vec3& b)
{
    std::vector<glm::u8vec3> texels(64);
    for (int i = 0; i < 64; ++i) {
        texels[static_cast<std::size_t>(i)] = ((i % 8) + (i / 8)) % 2 == 0 ? a : b;
    }
    auto texture = qor::Texture2D::Create(8, 8, 0x8051);  // GL_RGB8
    texture->SetData(0x1907, 0x1401, texels.data());        // GL_RGB, GL_UNSIGNED_BYTE
    texture->SetFiltering(0x2600);                           // GL_NEAREST
    return texture;
}

// A chain of three bones going up and leaning over.
zolt::Skeleton Chain()
{
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("hip", glm::vec3(0.0f, 0.0f, 0.8f));
    skeleton.AddBone("spine", "hip", glm::vec3(0.0f, 0.2f, 1.6f));
    skeleton.AddBone("head", "spine", glm::vec3(0.3f, 0.3f, 2.1f));
    return skeleton;
}

template <typename S>
std::shared_ptr<S> Placed(const glm::vec3& position)
{
    auto style = std::make_shared<S>();
    style->transform.SetPosition(position);
    return style;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string assetDirectory = argc > 1 ? std::string(argv[1]) + "/" : std::string(NEVO_ASSET_DIR);
    const glm::uvec2 size(960, 600);
    const std::unique_ptr<qor::Window> window = examples::OpenHiddenWindow(size, "element host");
    if (!window) {
        return 1;
    }
    auto output = examples::CreateColorTarget(size);
    {
        RenderSystem renderSystem(size, RenderSystem::Mode::Visualization);
        renderSystem.SetShaderBuildDirectory(assetDirectory + "shaders/");
        renderSystem.SetBackgroundColor(zolt::Color3f(0.93f, 0.94f, 0.96f));
        auto scene = std::make_shared<Scene>(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
        scene->GetCamera()->SetPositionAndLookAt({7.0f, -10.0f, 7.0f}, {0.0f, 0.5f, 0.5f}, {0.0f, 0.0f, 1.0f});
        scene->groundGrid = GROUND_GRID_XY;
        scene->showAxes = true;
        // Key, fill and back light, all moving with the camera.
        for (const auto& light : {nevo::shader::Light::CreateLight({-0.4f, -0.5f, -1.0f, 0.0f}, {0.8f, 0.8f, 0.8f}, 0.15f, true),
                                  nevo::shader::Light::CreateLight({0.8f, 0.2f, -0.5f, 0.0f}, {0.35f, 0.35f, 0.4f}, 0.0f, true),
                                  nevo::shader::Light::CreateLight({0.0f, 0.8f, 0.6f, 0.0f}, {0.25f, 0.25f, 0.25f}, 0.0f, true)}) {
            scene->AddLight(renderSystem.AddLight(light));
        }

        // Point cloud in its own colours.
        auto cloudStyle = std::make_shared<PointCloudStyle>();
        cloudStyle->points.pointSize = 3.0f;
        cloudStyle->points.colorSource = 3;
        scene->AddInstance(std::make_shared<PointCloudRenderer>(ColouredSphere({-3.5f, 0.0f, 1.0f}, 1.0f, 60)), cloudStyle, 0);

        // Five instanced gold spheres.
        auto spheres = std::make_shared<GeometryRenderer>(GeometryName::SphereSubdiv2);
        std::vector<glm::mat4> placements;
        for (int i = 0; i < 5; ++i) {
            placements.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(-2.0f + 1.0f * static_cast<float>(i), 3.5f, 0.4f)));
        }
        spheres->SetPreInstancingTransform(glm::scale(glm::mat4(1.0f), glm::vec3(0.4f)));
        spheres->SetInstancingTransforms(placements);
        spheres->SetInstancingEnabled(true);
        auto gold = std::make_shared<GeometryStyle>(GeometryStyle::GetPreset(GeometryStyle::Gold));
        gold->normalSource = FacesStyle::PointNormals;
        scene->AddInstance(spheres, gold, 0);

        // A textured, bent sheet with its wireframe.
        auto sheetStyle = Placed<GeometryStyle>({0.0f, -2.5f, 0.2f});
        sheetStyle->colorSource = 6;
        sheetStyle->colorTexture = Checker({230, 120, 40}, {250, 240, 220});
        sheetStyle->normalSource = FacesStyle::PointNormals;
        sheetStyle->renderMode = GeometryStyle::SolidAndWires;
        sheetStyle->wireColor = zolt::Color3f(0.3f, 0.2f, 0.1f);
        scene->AddInstance(std::make_shared<MeshRenderer>(Sheet(2.5f, 8, 0.6f)), sheetStyle, 0);

        // A skinned mesh (shown unposed as its wireframe) and its skeleton posed: the spine bends.
        zolt::Armature armature;
        const zolt::Skeleton chain = Chain();
        static_cast<zolt::Skeleton&>(armature) = chain;
        zolt::Mesh skin = Sheet(0.8f, 4, 0.0f);
        armature.SetMesh(skin, std::vector<zolt::VertexSkinData>(skin.points->GetSize()));
        auto skinned = std::make_shared<SkinnedMeshRenderer>(armature);
        auto skinStyle = Placed<GeometryStyle>({3.5f, 0.0f, 0.01f});
        skinStyle->renderMode = GeometryStyle::Wires;
        skinStyle->wireColor = zolt::Color3f(0.1f, 0.4f, 0.8f);
        scene->AddInstance(skinned, skinStyle, 0);
        zolt::SkeletonPose pose = armature.GetCurrentPose();
        auto posedSkeleton = std::make_shared<SkeletonRenderer>(chain);
        if (pose.bone_transforms.size() > 1) {
            zolt::Skeleton bent = chain;
            bent.GetBone("spine")->GetTransform();
            pose.root_transform.Rotate(glm::angleAxis(0.4f, glm::vec3(1.0f, 0.0f, 0.0f)));
        }
        posedSkeleton->SetPose(pose);
        skinned->SetPose(pose);
        scene->AddInstance(posedSkeleton, Placed<SkeletonStyle>({3.5f, 0.0f, 0.0f}), 0);

        // One skeleton in each of its three looks, frames shown on the stick figure.
        auto skeleton = std::make_shared<SkeletonRenderer>(Chain());
        for (std::uint32_t mode : {0u, 1u, 2u}) {
            auto style = Placed<SkeletonStyle>({-1.5f + 1.2f * static_cast<float>(mode), 0.8f, 0.0f});
            style->renderMode = mode;
            style->showBasis = mode == SkeletonStyle::Stickman;
            style->material = nevo::shader::Material(zolt::Color3f(0.35f + 0.2f * static_cast<float>(mode), 0.6f, 0.85f));
            scene->AddInstance(skeleton, style, 0);
        }

        // A billboard standing up behind the scene.
        auto billboardStyle = Placed<BillboardStyle>({2.5f, 4.0f, 1.2f});
        billboardStyle->transform.SetRotation(glm::angleAxis(PI / 2.0f, glm::vec3(1.0f, 0.0f, 0.0f)));
        billboardStyle->transform.SetScaling(glm::vec3(1.8f));
        billboardStyle->useNearestFilter = true;
        scene->AddInstance(std::make_shared<BillboardRenderer>(Checker({40, 90, 200}, {255, 255, 255})), billboardStyle, 0);

        renderSystem.AddScene(scene);
        renderSystem.SetAntiAliasingMethod(AntiAliasing::Msaa4);
        renderSystem.LoadShaders();
        if (!examples::RenderToPng(renderSystem, *output, "elements.png")) {
            return 1;
        }
        std::cout << "elements.png\n";
        PrimitiveDatabase::GetSingleton().Release();
    }
    return 0;
}
