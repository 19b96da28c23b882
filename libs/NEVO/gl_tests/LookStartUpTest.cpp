// Start-up with a look file, each scenario in a process of its own: the look's window part and colours
// reach the window, and the view layout stored in "options.bin" decides the views over the look's.

#include <dlfcn.h>

#include <cstdint>
#include <fstream>
#include <string>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "../tests/Recorders.h"
#include "NEVO/Engine.h"
#include "NEVO/Nevo.h"
#include "QOR/Window.h"

// Last: the X11 headers define macros with ordinary names.
#define GLFW_INCLUDE_NONE
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace nevo {
namespace {

// The window's title as the X server holds it; the window library has no getter of its own.
std::string X11Title(GLFWwindow* window)
{
    using FetchName = int (*)(Display*, ::Window, char**);
    using Free = int (*)(void*);
    // The window library has loaded the X11 client library into the process.
    auto fetch = reinterpret_cast<FetchName>(dlsym(RTLD_DEFAULT, "XFetchName"));
    auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "XFree"));
    if (!fetch || !release) return "<no X11>";
    char* name = nullptr;
    if (!fetch(glfwGetX11Display(), glfwGetX11Window(window), &name) || !name) return "";
    std::string title(name);
    release(name);
    return title;
}

struct Pixel {
    std::uint8_t r, g, b, a;
};

// Window pixel with y downwards.
Pixel ReadPixel(int x, int y, int height)
{
    Pixel pixel{0, 0, 0, 0};
    gl::glReadBuffer(gl::GL_BACK);
    gl::glReadPixels(x, height - 1 - y, 1, 1, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

class LookStartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
    }
    void TearDown() override { Terminate(); }

    std::string WriteLook(const std::string& nevoBody)
    {
        const std::string path = state.Path() + "look.json";
        std::ofstream(path) << "{\"nevo\": {\"version\": \"1.0\", " << nevoBody << "}}";
        return path;
    }

    // The separator line's grey (26, 26, 26) anywhere in a few pixels around x.
    bool SeparatorNear(int x, int y, int height)
    {
        for (int dx = -2; dx <= 2; ++dx) {
            const Pixel p = ReadPixel(x + dx, y, height);
            if (p.r == 26 && p.g == 26 && p.b == 26) return true;
        }
        return false;
    }

    test::Recorders recorders;
    test::FreshDirectory state;
};

TEST_F(LookStartUpTest, LookSetsTheTitleAndTheDrawnBackground)
{
    ASSERT_TRUE(Initialize(WriteLook(R"("caption": "Look Title", "width": 320, "height": 200, "background": "102030")")));
    const auto window = Engine::GetInstance()->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(X11Title(window->GetWindowPtr()), "Look Title");
    Update();
    // Inside the view, left of its sidebar.
    const Pixel pixel = ReadPixel(10, 50, 200);
    EXPECT_EQ(pixel.r, 0x10);
    EXPECT_EQ(pixel.g, 0x20);
    EXPECT_EQ(pixel.b, 0x30);
}

TEST_F(LookStartUpTest, RefusedBackgroundKeepsTheDefaultAndTheRestApplies)
{
    ASSERT_TRUE(Initialize(WriteLook(R"("width": 300, "height": 200, "background": "12G")")));
    const auto window = Engine::GetInstance()->GetWindow();
    EXPECT_EQ(window->GetWidth(), 300u);
    Update();
    // Inside the view, left of its sidebar.
    const Pixel pixel = ReadPixel(10, 50, 200);
    EXPECT_EQ(pixel.r, 0x3D);
    EXPECT_EQ(pixel.b, 0x3D);
}

TEST_F(LookStartUpTest, StoredLayoutDecidesTheViewsOverTheLook)
{
    // Three vertical strips from the look; "options.bin" asks for two views side by side.
    const std::string look = WriteLook(R"("width": 300, "height": 200, "views": [
        {"position": "0,0;0,0", "size": "0.3333333,0;1,0"},
        {"position": "0.3333333,0;0,0", "size": "0.3333333,0;1,0"},
        {"position": "0.6666667,0;0,0", "size": "0.3333333,0;1,0"}])");
    testing::Bytes options;
    options.Add(std::int32_t(2)).Byte(0).Byte(0).Add(0.5f).Byte(0).Byte(1).Byte(2);
    std::ofstream(state.Path() + "options.bin", std::ios::binary) << options.str();

    ASSERT_TRUE(Initialize(look));
    Update();
    EXPECT_TRUE(SeparatorNear(150, 100, 200)) << "the border between the two halves";
    EXPECT_FALSE(SeparatorNear(100, 100, 200)) << "no border of the look's strips";
    EXPECT_FALSE(SeparatorNear(200, 100, 200));
}

TEST_F(LookStartUpTest, LookViewsStandWithoutAStoredLayout)
{
    ASSERT_TRUE(Initialize(WriteLook(R"("width": 300, "height": 200, "views": [
        {"position": "0,0;0,0", "size": "0.3333333,0;1,0"},
        {"position": "0.3333333,0;0,0", "size": "0.6666667,0;1,0"}])")));
    Update();
    EXPECT_TRUE(SeparatorNear(100, 100, 200));
    EXPECT_FALSE(SeparatorNear(150, 100, 200));
}

}  // namespace
}  // namespace nevo
