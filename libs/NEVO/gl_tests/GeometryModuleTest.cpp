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

class GeometryModuleTest : public testing::ModuleFrameTest {
protected:
    // The pixels that are not background.
    static int Covered(const daxo::testing::WindowFrame& frame)
    {
        return frame.CountDifferent(0, 0, WIDTH, HEIGHT, {0, 0, 0, 255});
    }
};

int Brightness(const Rgb& c) { return c.r + c.g + c.b; }

TEST_F(GeometryModuleTest, RegisteredGeometryIsDrawnAndANewOneRebuildsTheView)
{
    ASSERT_NO_FATAL_FAILURE(Start({"GeometryResource:shapes/a"}));
    auto resource = std::make_shared<GeometryResource>("shapes/a");
    EXPECT_EQ(resource->GetGeometry(), draw::GeometryName::Cube);
    AddResource(resource);

    const daxo::testing::WindowFrame cube = Frame();
    cube.SavePng("GeometryModuleTest_cube.png");
    const Rgb centre = testing::At(cube, WIDTH / 2, HEIGHT / 2);
    EXPECT_GT(Brightness(centre), 120);
    EXPECT_EQ(Brightness(testing::At(cube, 2, 2)), 0);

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
    const daxo::testing::WindowFrame octahedron = Frame();
    octahedron.SavePng("GeometryModuleTest_octahedron_points.png");
    // Six small points where a solid cube was.
    EXPECT_GT(Covered(octahedron), 0);
    EXPECT_LT(Covered(octahedron) * 10, Covered(cube));
}

}  // namespace
}  // namespace nevo::modules
