/*
 * Checks that the lighting pass gives every scene only the lights chosen for it. A small renderer
 * with its own program writes a surface of known colour and normal into the geometry buffer, so
 * the result depends on the lights alone. Three lights are registered once with the system, five
 * scenes side by side each pick a subset by id, and one frame draws them all. The centre pixel of
 * each scene's column is then compared with a colour worked out by hand.
 */
#include <string>

#include "QOR/ProgramList.h"
#include "RenderTestSupport.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

// A program that writes a lit surface into the geometry buffer: facing +Z, colour (200, 100, 50),
// shininess 1, no specular, in light (mask 1); the lighting code names the scene being drawn.
const char* const LIT_VERTEX = R"(#version 450 core
#include "common/interface.glsl"
layout(location = 2) uniform mat4 matModel;
layout(location = 6) uniform uint sceneIndex;
layout(location = 0) in vec3 position;
layout(location = 0) out vec3 worldPosition;
void main() {
    vec4 world = matModel * vec4(position, 1.0);
    worldPosition = world.xyz;
    gl_Position = scenes[sceneIndex].projection * cameras[sceneIndex].matrix * world;
}
)";

// The colour target holds integers, so 200, 100 and 50 arrive without rounding. Its last channel
// is 1 + sceneIndex: the first scene writes 1 and the fifth writes 5, which lets the lighting pass
// tell them apart.
const char* const LIT_FRAGMENT = R"(#version 450 core
layout(location = 6) uniform uint sceneIndex;
layout(location = 0) in vec3 worldPosition;
layout(location = 0) out vec4 outPositionShininess;
layout(location = 1) out vec4 outNormalSpecular;
layout(location = 2) out uvec4 outColorLighting;
layout(location = 3) out uint outLabel;
layout(location = 4) out float outShadowMask;
void main() {
    outPositionShininess = vec4(worldPosition, 1.0);
    outNormalSpecular = vec4(0.0, 0.0, 1.0, 0.0);
    outColorLighting = uvec4(200u, 100u, 50u, 1u + sceneIndex);
    outLabel = 7u;
    outShadowMask = 1.0;
}
)";

class LitSquareRenderer : public SquareRenderer {
public:
    LitSquareRenderer() : SquareRenderer(3.0f, 0.0f, glm::vec3(0.0f)) {}

protected:
    void LoadRequiredShaderPrograms(qor::ProgramList* programs) override {
        // One renderer is shared by all the scenes, so the program is added only if the list does
        // not hold it yet.
        if (!programs->Exist("TEST_LIT")) {
            qor::ShaderPipeline pipeline;
            pipeline.SetVert(LIT_VERTEX);
            pipeline.SetFrag(LIT_FRAGMENT);
            programs->AddFromSource("TEST_LIT", pipeline, {});
        }
    }
    void Render(const std::string& programName) override {
        // Other program names are ignored, so the square reaches the picture through TEST_LIT
        // alone.
        if (programName == "TEST_LIT") {
            DrawSquare();
        }
    }
    void OnRenderSimple() override {}
};

// The w of 0 marks a direction, the way the light travels. The ambient share is 0, so a channel
// the light lacks comes out as 0.
shader::Light Directional(const glm::vec3& direction, const zolt::Color3f& color, bool cameraRelative = false) {
    return shader::Light::CreateLight(glm::vec4(direction, 0.0f), color, 0.0f, cameraRelative);
}

TEST_F(RenderSystemTest, LightingPassLightsEachSceneWithItsOwnLights) {
    auto system = MakeSystem();
    const unsigned int red = system->AddLight(Directional({0.0f, 0.0f, -1.0f}, zolt::Color3f(1.0f, 0.0f, 0.0f)));
    // The direction has length 1.414, and the expected 71 (100 times 0.7071) holds only if its
    // length does not count.
    const unsigned int halfGreen = system->AddLight(Directional({1.0f, 0.0f, -1.0f}, zolt::Color3f(0.0f, 1.0f, 0.0f)));
    const unsigned int headOn =
        system->AddLight(Directional({0.0f, 0.0f, -1.0f}, zolt::Color3f(0.5f, 0.5f, 0.5f), true));
    auto renderer = std::make_shared<LitSquareRenderer>();

    struct Case {
        std::vector<unsigned int> lights;
        glm::ivec3 colour;
    };
    const Case cases[] = {
        {{red}, {200, 0, 0}},
        {{halfGreen}, {0, 71, 0}},        // 45 degrees: cos = 0.7071
        {{red, halfGreen}, {200, 71, 0}},
        {{headOn}, {100, 50, 25}},       // along the camera's view, which looks down -Z
        {{}, {200, 100, 50}},            // no lights: the colour as it is
    };
    // One scene per case, side by side in 12-pixel columns.
    std::vector<std::shared_ptr<Scene>> scenes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto scene = MakeScene(static_cast<int>(i) * 12, 0, 12, HEIGHT);
        scene->SetLights(cases[i].lights);
        scene->AddInstance(renderer, std::make_shared<SquareStyle>(), 0);
        system->AddScene(scene);
    }
    // Called once the scenes hold their renderer, as the renderer brings a program of its own.
    system->LoadShaders();
    RenderFrame(*system);
    SavePng("frame_lighting.png");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const glm::ivec3 pixel = Pixel(static_cast<int>(i) * 12 + 6, HEIGHT / 2);
        // One step of tolerance per channel absorbs rounding, such as 70.7 stored as 70 or 71.
        EXPECT_LE(glm::abs(pixel - cases[i].colour).x, 1) << i << ": " << pixel.x << "," << pixel.y << "," << pixel.z;
        EXPECT_LE(glm::abs(pixel - cases[i].colour).y, 1) << i;
        EXPECT_LE(glm::abs(pixel - cases[i].colour).z, 1) << i;
    }
}

}  // namespace
}  // namespace nevo::draw::testing
