#include <algorithm>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ElementDrawSupport.h"
#include "NEVO_DRAW/src/BillboardRenderer.h"
#include "NEVO_DRAW/src/BillboardStyle.h"
#include "NEVO_DRAW/src/SkeletonRenderer.h"
#include "NEVO_DRAW/src/SkeletonStyle.h"
#include "QOR/Texture2D.h"
#include "ZOLT/src/BoneTransform.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

// One bone from (0.01, -0.8) to (0.01, 0.8) (off the pixel edge): its octahedron is widest a little
// above the head, its joint spheres have radius 0.16.
zolt::Skeleton UpwardBone()
{
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("bone", glm::vec3(0.0f, 1.6f, 0.0f));
    zolt::SkeletonPose pose = skeleton.GetCurrentPose();
    pose.root_transform.SetPosition(glm::vec3(0.01f, -0.8f, 0.0f));
    skeleton.ApplyPose(pose, false);
    return skeleton;
}

using SkeletonBillboardTest = ElementDrawTest;


TEST_F(SkeletonBillboardTest, SkeletonModesDrawTheirShapes)
{
    Drawn<SkeletonRenderer> renderer(UpwardBone());
    SkeletonStyle style;
    style.material.color = zolt::Color3f(1.0f, 1.0f, 1.0f);
    const glm::ivec2 middle = PixelOf(0.01f, -0.4f);
    const glm::ivec2 beside = PixelOf(0.3f, 0.0f);
    const glm::ivec2 joint = PixelOf(0.1f, -0.8f);
    const glm::ivec2 basisX = PixelOf(0.01f, 0.2f);
    // Material-coloured pixels between the joint spheres.
    auto count = [this](unsigned int lighting) {
        int n = 0;
        for (int y = 14; y < 50; ++y) {
            for (int x = 20; x < 44; ++x) {
                n += ColorAt(x, y) == Code{255, 255, 255, lighting} ? 1 : 0;
            }
        }
        return n;
    };

    Frame(renderer, style);
    SaveColors("element_skeleton_octahedron.png");
    EXPECT_EQ(ColorAt(middle.x, middle.y), (Code{255, 255, 255, 1}));
    EXPECT_EQ(ColorAt(joint.x, joint.y), (Code{255, 255, 255, 1}));
    EXPECT_EQ(ColorAt(beside.x, beside.y), BACKGROUND);
    const int solid = count(1);

    style.renderMode = SkeletonStyle::WiredOctahedron;
    Frame(renderer, style);
    SaveColors("element_skeleton_wired.png");
    const int wired = count(1);
    EXPECT_GT(wired, 0);
    EXPECT_LT(wired, solid / 2);
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], static_cast<GLint>(GL_FILL));

    style.renderMode = SkeletonStyle::Stickman;
    style.showBasis = true;
    Frame(renderer, style);
    SaveColors("element_skeleton_stickman.png");
    EXPECT_EQ(ColorAt(middle.x, middle.y), (Code{255, 255, 255, 0}));
    EXPECT_EQ(ColorAt(joint.x, joint.y), (Code{255, 255, 255, 0}));  // 12-pixel joint point
    EXPECT_EQ(count(1), 0);
    // The bone frame's x axis runs along the bone from its middle, over the line.
    EXPECT_EQ(ColorAt(basisX.x, basisX.y), (Code{214, 44, 54, 0}));

    style.showJoints = false;
    style.showBasis = false;
    Frame(renderer, style);
    EXPECT_EQ(ColorAt(joint.x, joint.y), BACKGROUND);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(SkeletonBillboardTest, PoseMovesTheBonesAndAnEmptySkeletonDrawsNothing)
{
    zolt::Skeleton skeleton = UpwardBone();
    Drawn<SkeletonRenderer> renderer(skeleton);
    zolt::SkeletonPose pose = skeleton.GetCurrentPose();
    pose.root_transform.SetPosition(glm::vec3(0.5f, -0.8f, 0.0f));
    renderer.SetPose(pose);
    SkeletonStyle style;
    Frame(renderer, style);
    EXPECT_EQ(ColorAt(PixelOf(0.5f, -0.4f).x, PixelOf(0.5f, -0.4f).y)[3], 1u);
    EXPECT_EQ(ColorAt(PixelOf(0.0f, -0.4f).x, PixelOf(0.0f, -0.4f).y), BACKGROUND);

    Drawn<SkeletonRenderer> empty{zolt::Skeleton()};
    for (std::uint32_t mode : {0u, 1u, 2u}) {
        style.renderMode = mode;
        style.showBasis = true;
        Frame(empty, style);
        EXPECT_EQ(ColorAt(32, 32), BACKGROUND);
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// A hip joint at (0, 0.5) as the root, as a BVH file gives it, with two legs hanging from offsets at
// (-LEG_X, 0.2) and (LEG_X, 0.2) down to y = -0.4: in every look the hip is joined to both legs. The legs
// run through pixel centres, so that one-pixel lines hit the probes.
TEST_F(SkeletonBillboardTest, RootJointIsJoinedToItsOffsetChildren)
{
    constexpr float LEG_X = 15.5f / 32.0f;
    zolt::Skeleton skeleton;
    skeleton.root_transform_.SetPosition(glm::vec3(0.0f, 0.5f, 0.0f));
    const glm::quat down = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    for (const float side : {-LEG_X, LEG_X}) {
        zolt::BoneTransform leg;
        leg.SetPosition(glm::vec3(side, -0.3f, 0.0f));
        leg.SetRotation(down);
        leg.SetLength(0.6f);
        ASSERT_NE(skeleton.AddBoneToRoot(side < 0.0f ? "leftLeg" : "rightLeg", leg), nullptr);
    }
    Drawn<SkeletonRenderer> renderer(skeleton);
    SkeletonStyle style;
    style.material.color = zolt::Color3f(1.0f, 1.0f, 1.0f);
    style.showJoints = false;
    // A little way from the hip towards each leg's head, a point on each leg, and the gap between the legs.
    const glm::ivec2 links[] = {PixelOf(-0.14f, 0.42f), PixelOf(0.14f, 0.42f)};
    const glm::ivec2 legs[] = {PixelOf(-LEG_X, -0.1f), PixelOf(LEG_X, -0.1f)};
    const glm::ivec2 between = PixelOf(0.0f, 0.2f);
    struct Case {
        std::uint32_t mode;
        unsigned int lighting;
    };
    const Case cases[] = {{SkeletonStyle::Octahedron, 1}, {SkeletonStyle::Stickman, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        style.renderMode = c.mode;
        Frame(renderer, style);
        SaveColors("element_skeleton_root_links_" + std::to_string(c.mode) + ".png");
        for (const glm::ivec2& p : links) {
            EXPECT_EQ(ColorAt(p.x, p.y), (Code{255, 255, 255, c.lighting})) << p.x << "," << p.y;
        }
        for (const glm::ivec2& p : legs) {
            EXPECT_EQ(ColorAt(p.x, p.y), (Code{255, 255, 255, c.lighting})) << p.x << "," << p.y;
        }
        EXPECT_EQ(ColorAt(between.x, between.y), BACKGROUND);
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Skeletons with more bones than the instance block's 256 matrices: every bone, joint sphere, stick and
// bone frame is drawn, whichever run of instances it falls in. All bones lie off the view except the
// probes, each in its own row: from x = -0.8 to x = 0, along +X.
TEST_F(SkeletonBillboardTest, SkeletonsBeyondOneBlockDrawEveryBone)
{
    struct Case {
        std::uint32_t bones;
        std::vector<std::uint32_t> probes;
    };
    const Case cases[] = {{300, {0, 127, 128, 255, 256, 299}}, {1000, {0, 255, 256, 511, 512, 767, 768, 999}}};
    for (const Case& c : cases) {
        zolt::Skeleton skeleton;
        for (std::uint32_t k = 0; k < c.bones; ++k) {
            const auto probe = std::find(c.probes.begin(), c.probes.end(), k);
            zolt::BoneTransform transform;
            if (probe == c.probes.end()) {
                transform.SetPosition(glm::vec3(3.0f, 3.0f, 0.0f));
                transform.SetLength(0.1f);
            } else {
                transform.SetPosition(glm::vec3(-0.8f, 0.8f - 0.2f * static_cast<float>(probe - c.probes.begin()), 0.0f));
                transform.SetLength(0.8f);
            }
            ASSERT_NE(skeleton.AddBoneToRoot("bone" + std::to_string(k), transform), nullptr);
        }
        Drawn<SkeletonRenderer> renderer(skeleton);
        SkeletonStyle style;
        style.material.color = zolt::Color3f(1.0f, 1.0f, 1.0f);
        const std::string name = "element_skeleton_" + std::to_string(c.bones);
        Frame(renderer, style);
        SaveColors(name + "_octahedron.png");
        for (std::size_t row = 0; row < c.probes.size(); ++row) {
            const float y = 0.8f - 0.2f * static_cast<float>(row);
            const glm::ivec2 bone = PixelOf(-0.6f, y);
            const glm::ivec2 tailJoint = PixelOf(0.05f, y);
            EXPECT_EQ(ColorAt(bone.x, bone.y), (Code{255, 255, 255, 1})) << c.bones << " bones, bone " << c.probes[row];
            EXPECT_EQ(ColorAt(tailJoint.x, tailJoint.y), (Code{255, 255, 255, 1}))
                << c.bones << " bones, tail joint of bone " << c.probes[row];
        }
        style.renderMode = SkeletonStyle::Stickman;
        style.showJoints = false;
        style.showBasis = true;
        Frame(renderer, style);
        SaveColors(name + "_stickman.png");
        for (std::size_t row = 0; row < c.probes.size(); ++row) {
            const float y = 0.8f - 0.2f * static_cast<float>(row);
            const glm::ivec2 stick = PixelOf(-0.6f, y);
            // The frame's x axis runs along the bone from its middle (0.12 long), over the stick.
            const glm::ivec2 basisX = PixelOf(-0.34f, y);
            EXPECT_EQ(ColorAt(stick.x, stick.y), (Code{255, 255, 255, 0})) << c.bones << " bones, stick " << c.probes[row];
            EXPECT_EQ(ColorAt(basisX.x, basisX.y), (Code{214, 44, 54, 0})) << c.bones << " bones, frame " << c.probes[row];
        }
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

std::shared_ptr<qor::Texture2D> RedGreen()
{
    auto texture = qor::Texture2D::Create(2, 1, GL_RGB8);
    const std::uint8_t texels[] = {255, 0, 0, 0, 255, 0};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture->SetData(GL_RGB, GL_UNSIGNED_BYTE, texels);
    return texture;
}

TEST_F(SkeletonBillboardTest, BillboardShowsItsTextureUnlitAndRestoresTheFilters)
{
    auto texture = RedGreen();
    texture->SetFiltering(GL_LINEAR_MIPMAP_LINEAR);
    Drawn<BillboardRenderer> renderer(texture);
    BillboardStyle style;
    style.transform.SetScaling(glm::vec3(1.6f));
    style.useNearestFilter = true;
    Frame(renderer, style);
    SaveColors("element_billboard_nearest.png");
    // Just left of the middle: red when sharp, a red-green mix when smooth.
    const glm::ivec2 p = PixelOf(-0.05f, 0.0f);
    EXPECT_EQ(ColorAt(p.x, p.y), (Code{255, 0, 0, 0}));
    EXPECT_EQ(ColorAt(PixelOf(0.5f, 0.5f).x, PixelOf(0.5f, 0.5f).y), (Code{0, 255, 0, 0}));

    texture->Bind(0);
    GLint minFilter = 0;
    GLint magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, static_cast<GLint>(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(magFilter, static_cast<GLint>(GL_LINEAR));

    style.useNearestFilter = false;
    Frame(renderer, style);
    SaveColors("element_billboard_linear.png");
    const Code smooth = ColorAt(p.x, p.y);
    EXPECT_GT(smooth[0], 0u);
    EXPECT_GT(smooth[1], 0u);

    Drawn<BillboardRenderer> untextured;
    EXPECT_EQ(untextured.GetTexture(), nullptr);
    Frame(untextured, style);
    Drawn<BillboardRenderer> missing(std::string("no/such/picture.png"));
    EXPECT_EQ(missing.GetTexture(), nullptr);
    Frame(missing, style);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace nevo::draw::testing
