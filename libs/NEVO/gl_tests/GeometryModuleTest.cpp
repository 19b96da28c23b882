// The generic geometry module in a running framework, each scenario in a process of its own: a host
// registers a built-in geometry, a view draws it with the style stored for it, and a new geometry makes
// the view rebuild its gadget.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "ModuleFrameSupport.h"
#include "NEVO/modules/GeometryResource.h"
#include "NEVO_DRAW/src/GeometryStyle.h"

namespace nevo::modules {
namespace {

using testing::Rgb;

class GeometryModuleTest : public testing::ModuleFrameTest {};

int Brightness(const Rgb& c) { return c.r + c.g + c.b; }

// Counts the pixels that are not background.
int Covered(const testing::WindowImage& image)
{
    int covered = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) covered += Brightness(image.At(x, y)) > 0 ? 1 : 0;
    }
    return covered;
}

TEST_F(GeometryModuleTest, RegisteredGeometryIsDrawnAndANewOneRebuildsTheView)
{
    ASSERT_NO_FATAL_FAILURE(Start({"GeometryResource:shapes/a"}));
    auto resource = std::make_shared<GeometryResource>("shapes/a");
    EXPECT_EQ(resource->GetGeometry(), draw::GeometryName::Cube);
    AddResource(resource);

    const testing::WindowImage cube = Frame();
    cube.SavePng("GeometryModuleTest_cube.png");
    const Rgb centre = cube.At(WIDTH / 2, HEIGHT / 2);
    EXPECT_GT(Brightness(centre), 120);
    EXPECT_EQ(Brightness(cube.At(2, 2)), 0);

    // Points only, from the state the rebuilt gadget reads.
    draw::GeometryStyle points;
    points.renderMode = draw::GeometryStyle::Points;
    points.pointSize = 3.0f;
    std::ostringstream stream;
    stream.write("\0\0\0\0", 4);
    points.WriteToStream(stream);
    test::WriteFileBytes(state.Path() + "GeometryResourceState0.bin",
                         stream.str() + nevo::testing::Bytes().Add(std::uint32_t{1}).Add(std::int32_t{5}).str());

    resource->SetGeometry(draw::GeometryName::Octahedron);
    EXPECT_EQ(resource->GetGeometry(), draw::GeometryName::Octahedron);
    const testing::WindowImage octahedron = Frame();
    octahedron.SavePng("GeometryModuleTest_octahedron_points.png");
    // Six small points where a solid cube was.
    EXPECT_GT(Covered(octahedron), 0);
    EXPECT_LT(Covered(octahedron) * 10, Covered(cube));
}

}  // namespace
}  // namespace nevo::modules
