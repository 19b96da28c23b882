/*
 * Tests the light table and the shadow map of the render system. Lights are told apart by their
 * red value, and after a frame the records are read back from the uniform buffer to see what was
 * stored. Indices outside the table are checked through the log as well, because the calls report
 * them there instead of throwing.
 */
#include <cstring>
#include <vector>

#include "QOR/Texture2D.h"
#include "RenderTestSupport.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

// The light record at element `index` of the buffer bound to the light binding point.
shader::Light ReadLight(unsigned int index) {
    GLint buffer = 0;
    // Asks for the buffer at indexed binding point 3, so the tests call this after a frame has
    // been rendered.
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &buffer);
    shader::Light light;
    glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(buffer));
    // Records lie one after another at a distance of sizeof(shader::Light), so index 5 starts five
    // records into the buffer. Binding to the general target, here and in the reset below, leaves
    // the indexed binding as it is.
    glGetBufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(index * sizeof(shader::Light)), sizeof(shader::Light),
                       &light);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return light;
}

// The red value serves as a mark by which a light is recognised when it is read back.
shader::Light Coloured(float red) {
    return shader::Light::CreatePointLight({0.0f, 0.0f, 1.0f}, zolt::Color3f(red, 0.0f, 0.0f), 0.0f);
}

TEST_F(RenderSystemTest, LightTableHoldsSixteenAndARefusedLightNamesNone) {
    auto system = MakeSystem();
    for (unsigned int i = 0; i < 16; ++i) {
        // Sixteenths are exact in a float, so the values can later be compared for equality.
        EXPECT_EQ(system->AddLight(Coloured(static_cast<float>(i) / 16.0f)), i);
    }
    EXPECT_EQ(system->AddLight(Coloured(1.0f)), RenderSystem::INVALID_INDEX);
    EXPECT_TRUE(Logged("", {"Can not add next light, exceeding maximal light cout which is 16"})) << LogText();

    // The refused index cannot overwrite light 0: the light buffer refuses it.
    system->SetLight(RenderSystem::INVALID_INDEX, Coloured(1.0f));
    EXPECT_TRUE(Logged("nevo::draw::RenderSystem::SetLight", {"'4294967295'out of bounds."})) << LogText();

    system->AddScene(MakeScene());
    system->LoadShaders();
    RenderFrame(*system);
    // Light 0 was stored with red 0 and both refused lights had red 1, so an overwrite would show
    // here.
    EXPECT_EQ(ReadLight(0).color.r, 0.0f);
    EXPECT_EQ(ReadLight(15).color.r, 15.0f / 16.0f);
}

TEST_F(RenderSystemTest, SetLightBeyondTheCountIsReportedAndStillWrittenWithinTheBuffer) {
    auto system = MakeSystem();
    for (int i = 0; i < 3; ++i) {
        system->AddLight(Coloured(0.0f));
    }
    // Index 5 is beyond the 3 lights added but within the 16 places: it is reported and written
    // all the same.
    system->SetLight(5, Coloured(0.5f));
    EXPECT_TRUE(Logged("nevo::draw::RenderSystem::SetLight", {"Can not set light, light index '5'out of bounds."}))
        << LogText();
    // Index 20 is beyond the buffer too, so the buffer reports a second message and nothing is
    // stored.
    system->SetLight(20, Coloured(0.5f));
    EXPECT_TRUE(Logged("nevo::draw::RenderSystem::SetLight", {"'20'out of bounds."}));
    EXPECT_TRUE(Logged("qor::UniformBuffer::SetData", {"position 20"})) << LogText();
    system->SetLight(1, Coloured(0.25f));

    system->AddScene(MakeScene());
    system->LoadShaders();
    RenderFrame(*system);
    EXPECT_EQ(ReadLight(5).color.r, 0.5f);
    EXPECT_EQ(ReadLight(1).color.r, 0.25f);
    EXPECT_EQ(ReadLight(0).color.r, 0.0f);
}

TEST_F(RenderSystemTest, ShadowingMakesADepthMapUntilItIsDisabled) {
    auto system = MakeSystem();
    system->EnableShadowing({128, 128}, false);
    EXPECT_TRUE(system->IsShadowingEnabled());
    auto map = system->GetShadowmapTex();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetResolution(), glm::uvec2(128, 128));
    GLfloat border[4] = {};
    map->Bind(0);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_EQ(glm::vec4(border[0], border[1], border[2], border[3]), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));

    // A frame with a shadow-casting light and shadowing on draws without error.
    auto scene = MakeScene();
    scene->groundGrid = GROUND_GRID_XY;
    // A scene refers to a light by the index that AddLight returns.
    scene->AddLight(system->AddLight(shader::Light::CreateShadowSunLight(
        {0.0f, 0.0f, -1.0f}, zolt::Color3f(1.0f, 1.0f, 1.0f), 0.1f, geom::TSphere<3, float>{{0.0f, 0.0f, 0.0f}, 5.0f})));
    system->AddScene(scene);
    system->LoadShaders();
    RenderFrame(*system);

    system->DisableShadowing();
    EXPECT_FALSE(system->IsShadowingEnabled());
    EXPECT_EQ(system->GetShadowmapTex(), nullptr);
    EXPECT_TRUE(Logged("nevo::draw::RenderSystem::GetShadowmapTex",
                       {"Can not obtain shadowmap buffer texture. Render system does not have shadowmapping enabled."}));
    // The scene still holds its shadow-casting light, so this frame draws such a light without a
    // shadow map.
    RenderFrame(*system);
}

}  // namespace
}  // namespace nevo::draw::testing
