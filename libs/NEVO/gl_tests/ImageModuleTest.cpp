// The image module in a running framework, each scenario in a process of its own: an image file added
// with one call, swapped for a texture of another shape, registered without a texture, drawn with each
// view's own channel mask from its state file, a photo turned as its camera meant it and a panorama wider
// than the driver takes.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "../tests/NevoTestSupport.h"
#include "GeneratedPanelProbe.h"
#include "ModuleFrameSupport.h"
#include "NEVO/Gadget.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/modules/ImageResource.h"
#include "NEVO_DRAW/src/ImageStyle.h"
#include "NEVO_DRAW/src/ProjectionParams.h"
#include "QOR/Texture2D.h"
#include "ZOLT/tests/PictureFilesTestSupport.h"

namespace nevo::modules {
namespace {

using testing::Rgb;

// 8 x 4 pixels: the left half red, the right half blue.
std::vector<std::uint8_t> RedBluePixels()
{
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t red = x < 4 ? 255 : 0;
            rgb.insert(rgb.end(), {red, 0, static_cast<std::uint8_t>(255 - red)});
        }
    }
    return rgb;
}

bool Near(const Rgb& c, int r, int g, int b)
{
    return std::abs(c.r - r) <= 8 && std::abs(c.g - g) <= 8 && std::abs(c.b - b) <= 8;
}

class ImageModuleTest : public testing::ModuleFrameTest {
protected:
    std::string WriteRedBlueFile()
    {
        const std::string path = state.Path() + "red_blue.png";
        const std::vector<std::uint8_t> rgb = RedBluePixels();
        stbi_write_png(path.c_str(), 8, 4, 3, rgb.data(), 8 * 3);
        return path;
    }
};

TEST_F(ImageModuleTest, ImageFileIsFittedToTheViewKeepingItsShape)
{
    ASSERT_NO_FATAL_FAILURE(Start({"ImageResource:pictures/flag"}));
    const auto resource = AddImage("pictures/flag", WriteRedBlueFile());
    ASSERT_NE(resource, nullptr);
    ASSERT_NE(resource->GetObjectPtr()->GetTexture(), nullptr);

    const daxo::testing::WindowFrame image = Frame();
    image.SavePng("ImageModuleTest_fitted.png");
    // 2:1 in a 256 x 192 view: 256 x 128, centred, rows 32 to 159.
    EXPECT_TRUE(Near(testing::At(image, 64, 96), 255, 0, 0));
    EXPECT_TRUE(Near(testing::At(image, 192, 96), 0, 0, 255));
    EXPECT_TRUE(Near(testing::At(image, 64, 36), 255, 0, 0));
    EXPECT_TRUE(Near(testing::At(image, 64, 16), 0, 0, 0));
    EXPECT_TRUE(Near(testing::At(image, 192, 176), 0, 0, 0));

    // A 1:2 texture in its place: 96 x 192, centred, columns 80 to 175.
    auto tall = qor::Texture2D::Create(1, 2, gl::GL_RGB8);
    ASSERT_NE(tall, nullptr);
    const std::uint8_t greenOverWhite[] = {255, 255, 255, 0, 255, 0};  // bottom row first
    tall->SetData(gl::GL_RGB, gl::GL_UNSIGNED_BYTE, greenOverWhite);
    resource->SetImage(tall);
    const daxo::testing::WindowFrame swapped = Frame();
    swapped.SavePng("ImageModuleTest_swapped.png");
    EXPECT_TRUE(Near(testing::At(swapped, 128, 48), 0, 255, 0));
    EXPECT_TRUE(Near(testing::At(swapped, 128, 144), 255, 255, 255));
    EXPECT_TRUE(Near(testing::At(swapped, 40, 48), 0, 0, 0));
    EXPECT_TRUE(Near(testing::At(swapped, 216, 144), 0, 0, 0));

    // And the file again, loaded by the resource itself.
    resource->LoadImageFile(state.Path() + "red_blue.png");
    const daxo::testing::WindowFrame reloaded = Frame();
    EXPECT_TRUE(Near(testing::At(reloaded, 64, 96), 255, 0, 0));
    EXPECT_TRUE(Near(testing::At(reloaded, 128, 16), 0, 0, 0));
    // Every uniform the frames set fits the program it went to: none is refused.
    EXPECT_FALSE(recorders.log->HasFromCaller("qor::SetUniform"));
}

TEST_F(ImageModuleTest, ImageWithoutTextureIsRegisteredAndDrawsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start({"ImageResource:pictures/none"}));
    const auto resource = AddImage("pictures/none", std::shared_ptr<qor::Texture2D>());
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(Engine::GetInstance()->GetResourceRegistry()->Get(resource->GetId()), resource);
    const daxo::testing::WindowFrame image = Frame();
    // No picture: the background around the renderer's "No image to display." note in the middle.
    EXPECT_TRUE(Near(testing::At(image, 128, 40), 0, 0, 0));
    EXPECT_TRUE(Near(testing::At(image, 20, 96), 0, 0, 0));
    EXPECT_TRUE(Near(testing::At(image, 128, 150), 0, 0, 0));
    EXPECT_FALSE(recorders.log->HasFromCaller("nevo::Engine::Render"));

    // A missing file gives the same.
    const auto missing = AddImage("pictures/missing", state.Path() + "missing.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetObjectPtr()->GetTexture(), nullptr);
}

// The state file of one view's image gadget with the given style.
std::string GadgetState(draw::ImageStyle style)
{
    std::ostringstream stream;
    stream.write("\0\0\0\0", 4);
    style.WriteToStream(stream);
    return stream.str() + nevo::testing::Bytes().Add(std::uint32_t{0}).Byte(0).str();
}

// One view's image gadget with only blue and alpha shown.
std::string BlueAndAlphaOnly()
{
    draw::ImageStyle style;
    style.channels = glm::bvec4(false, false, true, true);
    return GadgetState(style);
}

TEST_F(ImageModuleTest, EachViewDrawsWithItsOwnChannels)
{
    test::WriteFileBytes(state.Path() + "ImageResourceState1.bin", BlueAndAlphaOnly());
    ASSERT_NO_FATAL_FAILURE(Start({"ImageResource:pictures/flag"}, 2));
    AddImage("pictures/flag", WriteRedBlueFile());

    const daxo::testing::WindowFrame image = Frame();
    image.SavePng("ImageModuleTest_two_views.png");
    // Each view is 128 x 192 and shows the picture at 128 x 64, rows 64 to 127.
    EXPECT_TRUE(Near(testing::At(image, 32, 96), 255, 0, 0));
    EXPECT_TRUE(Near(testing::At(image, 96, 96), 0, 0, 255));
    EXPECT_TRUE(Near(testing::At(image, 128 + 32, 96), 0, 0, 0));
    EXPECT_TRUE(Near(testing::At(image, 128 + 96, 96), 0, 0, 255));
}

// The rows the image gadget of view 0 shows, as its sidebar panel would.
std::vector<std::string> PanelRows(const ResourceId& id)
{
    const std::shared_ptr<Gadget> gadget =
        Engine::GetInstance()->GetViewControl()->GetViewarea(0)->GetGadgetManager()->GetGadget(id);
    if (!gadget) return {};
    CEGUI::Window* panel = test::MakeGeneratedPanel();
    GuiGenerator generator(gadget->GetResourceId(), panel);
    gadget->GenerateGui(generator);
    return test::RowTexts(panel);
}

// A photo taken with the camera held on its side (stored 8 x 4, red left and blue right, with the EXIF
// orientation of a quarter turn clockwise) is shown upright, 4 x 8 with red on top, and named so.
TEST_F(ImageModuleTest, TurnedPhotoIsShownUprightAtItsShownSize)
{
    ASSERT_NO_FATAL_FAILURE(Start({"ImageResource:pictures/photo"}));
    const std::string path = state.Path() + "photo.png";
    zolt::testing::WriteBytes(path, zolt::testing::WithPngChunk(zolt::testing::EncodePng(8, 4, 3, RedBluePixels()),
                                                                "eXIf", zolt::testing::ExifOrientation(true, 6)));
    const auto resource = AddImage("pictures/photo", path);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetObjectPtr()->GetResolution(), glm::uvec2(4, 8));

    const daxo::testing::WindowFrame image = Frame();
    image.SavePng("ImageModuleTest_turned.png");
    // 1:2 in a 256 x 192 view: 96 x 192, centred, columns 80 to 175.
    EXPECT_TRUE(Near(testing::At(image, 128, 48), 255, 0, 0));
    EXPECT_TRUE(Near(testing::At(image, 128, 144), 0, 0, 255));
    EXPECT_TRUE(Near(testing::At(image, 40, 96), 0, 0, 0));
    const std::vector<std::string> rows = PanelRows(resource->GetId());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "Resolution: 4 x 8");
}

// A panorama twice as wide as the driver takes is shown whole from a texture scaled down to fit, while
// the view places it, and its panel names it, in the picture's own pixels.
TEST_F(ImageModuleTest, PictureWiderThanTheDriverTakesIsShownWholeInItsOwnPixels)
{
    draw::ImageStyle stretched;
    stretched.keepAspectRatio = false;
    test::WriteFileBytes(state.Path() + "ImageResourceState0.bin", GadgetState(stretched));
    ASSERT_NO_FATAL_FAILURE(Start({"ImageResource:pictures/panorama"}));
    gl::GLint limit = 0;
    gl::glGetIntegerv(gl::GL_MAX_TEXTURE_SIZE, &limit);
    const int width = 2 * limit;
    std::vector<std::uint8_t> rgb;
    for (int x = 0; x < width; ++x) {
        const std::uint8_t red = x < width / 2 ? 255 : 0;
        rgb.insert(rgb.end(), {red, 0, static_cast<std::uint8_t>(255 - red)});
    }
    const std::string path = state.Path() + "panorama.png";
    ASSERT_TRUE(stbi_write_png(path.c_str(), width, 1, 3, rgb.data(), 0));

    recorders.log->messages.clear();
    const auto resource = AddImage("pictures/panorama", path);
    ASSERT_NE(resource, nullptr);
    const std::shared_ptr<draw::ImageRenderer> renderer = resource->GetObjectPtr();
    ASSERT_NE(renderer->GetTexture(), nullptr);
    EXPECT_EQ(renderer->GetTexture()->GetResolution(), glm::uvec2(limit, 1));
    EXPECT_EQ(renderer->GetResolution(), glm::uvec2(width, 1));
    EXPECT_TRUE(recorders.log->HasFromCaller("qor::Texture2D::CreateFromPicture"));

    const daxo::testing::WindowFrame image = Frame();
    image.SavePng("ImageModuleTest_panorama.png");
    EXPECT_TRUE(Near(testing::At(image, 64, 96), 255, 0, 0));
    EXPECT_TRUE(Near(testing::At(image, 192, 96), 0, 0, 255));
    // The picture's middle column lies in the middle of the view.
    draw::ProjectionParams params;
    params.viewportWidth = WIDTH;
    params.viewportHeight = HEIGHT;
    const glm::vec4 middle = renderer->GetImageToViewportPixelTransform(stretched, params) *
                             glm::vec4(static_cast<float>(limit), 0.5f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(middle.x, WIDTH / 2.0f);
    EXPECT_FLOAT_EQ(middle.y, HEIGHT / 2.0f);

    const std::vector<std::string> rows = PanelRows(resource->GetId());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "Resolution: " + std::to_string(width) + " x 1");
}

}  // namespace
}  // namespace nevo::modules
