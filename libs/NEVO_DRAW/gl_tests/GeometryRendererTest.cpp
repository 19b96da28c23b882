/*
 * Draws built-in planes and cubes, and hand-made triangles, through GeometryRenderer and reads
 * single pixels back from the result. A test sets up a GeometryStyle, hands it to Frame together
 * with a renderer wrapped in Drawn, then compares ColorAt or NormalAt at probe pixels with
 * predicted values. Colours are compared as four-part codes: three colour bytes and a lighting
 * code, which is 1 for lit and 0 for unlit surfaces. Most tests reuse one renderer over several
 * frames, so state left over from an earlier frame would show up as a wrong pixel in a later one.
 */
#include <glm/gtc/matrix_transform.hpp>

#include "ElementDrawSupport.h"
#include "NEVO_DRAW/src/GeometryRenderer.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "QOR/Texture2D.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

// The built-in z plane scaled to span [-0.8, 0.8]: texture coordinate (u, v) lies at 1.6 (u - 0.5, v - 0.5).
GeometryStyle PlaneStyle()
{
    GeometryStyle style;
    style.transform.SetScaling(glm::vec3(1.6f));
    return style;
}

// Uses the same 1.6 as PlaneStyle, and the two must change together or the probes drift off their
// targets. For example (0.5, 0.5) gives the origin and (0.25, 0.75) gives (-0.4, 0.4).
glm::ivec2 PixelOfUv(float u, float v)
{
    return PixelOf(1.6f * (u - 0.5f), 1.6f * (v - 0.5f));
}

// A 2 x 2 texture: red and green in the bottom row, blue and white in the top row.
std::shared_ptr<qor::Texture2D> FourTexels()
{
    auto texture = qor::Texture2D::Create(2, 2, GL_RGB8);
    const std::uint8_t texels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // A row is two RGB texels, 6 bytes. With GL's default alignment of 4 the second row would be
    // read from byte 8 instead of 6, giving wrong colours and running past the 12 bytes of the
    // array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture->SetData(GL_RGB, GL_UNSIGNED_BYTE, texels);
    // Nearest filtering keeps each quarter of the plane in one pure colour, so a probe that is
    // slightly off a texel's centre still matches exactly.
    texture->SetFiltering(GL_NEAREST);
    return texture;
}

using GeometryRendererTest = ElementDrawTest;

TEST_F(GeometryRendererTest, FacesShowTheirColourSource)
{
    Drawn<GeometryRenderer> renderer(GeometryName::PlaneZ);
    GeometryStyle style = PlaneStyle();
    style.surfaceMaterial = shader::Material(zolt::Color3f(0.8f, 0.4f, 0.2f));
    style.colorTexture = FourTexels();
    const Code material = Bytes(style.surfaceMaterial.color, 1);
    // A quarter of each channel of the material colour: 0.8, 0.4, 0.2 becomes 0.2, 0.1, 0.05.
    const Code quarter = Bytes(zolt::Color3f(0.2f, 0.1f, 0.05f), 1);
    struct Probe {
        float u, v;
        Code expected;
    };
    struct Case {
        std::uint32_t colorSource;
        std::vector<Probe> probes;
    };
    // A check is 0.125 wide in u and v, so 0.06 falls in cell 0 and 0.19 in cell 1; cell (1, 1)
    // has the material colour again, which shows that the pattern alternates in both directions.
    // The texture probes at 0.25 and 0.75 sit on texel centres, and three of them are enough to
    // reveal a flipped or swapped axis.
    const Case cases[] = {
        {0, {{0.5f, 0.5f, material}, {0.1f, 0.9f, material}}},
        {4, {{0.3f, 0.3f, {128, 128, 255, 1}}}},
        // Eight checks across: cell (0, 0) keeps the material colour, cell (1, 0) a quarter of it.
        {5, {{0.06f, 0.06f, material}, {0.19f, 0.06f, quarter}, {0.19f, 0.19f, material}}},
        {6, {{0.25f, 0.25f, {255, 0, 0, 1}}, {0.75f, 0.25f, {0, 255, 0, 1}}, {0.25f, 0.75f, {0, 0, 255, 1}}}},
    };
    for (const Case& c : cases) {
        style.colorSource = c.colorSource;
        Frame(renderer, style);
        SaveColors("element_geometry_color_source_" + std::to_string(c.colorSource) + ".png");
        for (const Probe& probe : c.probes) {
            const glm::ivec2 p = PixelOfUv(probe.u, probe.v);
            EXPECT_EQ(ColorAt(p.x, p.y), probe.expected) << "source " << c.colorSource << " at " << probe.u << ", " << probe.v;
        }
        // This pixel is near the frame's corner, outside the plane, so no colour source may touch
        // it.
        EXPECT_EQ(ColorAt(2, 2), BACKGROUND);
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// A renderer keeps its material between frames and writes it again only when it changed: every change,
// also back to an earlier one, reaches the picture, for faces and points alike.
TEST_F(GeometryRendererTest, EachFrameShowsTheMaterialOfItsStyle)
{
    Drawn<GeometryRenderer> renderer(GeometryName::PlaneZ);
    GeometryStyle style = PlaneStyle();
    style.pointSize = 5.0f;
    const glm::ivec2 inside = PixelOfUv(0.5f, 0.5f);
    // Just outside the plane's corner at 0.8: only the 5-pixel point drawn on that vertex covers
    // it. In Points mode the middle of the plane has no vertex and would show nothing.
    const glm::ivec2 corner = PixelOf(0.82f, 0.82f);
    const zolt::Color3f red(1.0f, 0.0f, 0.0f), green(0.0f, 1.0f, 0.0f);
    struct Case {
        std::uint32_t mode;
        zolt::Color3f color;
        bool lit;
    };
    // The order is the test. Red repeats unchanged, goes to green and back to red, then only the
    // lighting flag changes while the colour stays. The last three frames change the colour
    // together with or between modes, so a material remembered for faces but not for points, or
    // the reverse, would show the wrong colour.
    const Case cases[] = {
        {GeometryStyle::Solid, red, false},  {GeometryStyle::Solid, red, false},  {GeometryStyle::Solid, green, false},
        {GeometryStyle::Solid, red, false},  {GeometryStyle::Solid, red, true},   {GeometryStyle::Points, green, false},
        {GeometryStyle::Points, red, false}, {GeometryStyle::Solid, green, false},
    };
    int frame = 0;
    for (const Case& c : cases) {
        style.renderMode = c.mode;
        style.surfaceMaterial = shader::Material(c.color);
        style.surfaceMaterial.useLighting = c.lit;
        Frame(renderer, style);
        const glm::ivec2 probe = c.mode == GeometryStyle::Points ? corner : inside;
        const Code seen = ColorAt(probe.x, probe.y);
        EXPECT_EQ(seen[3], c.lit ? 1u : 0u) << "frame " << frame;
        // Lit frames are judged by their lighting code alone; the expected value here carries code
        // 0 and could not match them.
        if (!c.lit) {
            EXPECT_EQ(seen, Bytes(c.color, 0)) << "frame " << frame;
        }
        ++frame;
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Vertex normals need attribute 1: an array without it is drawn with the flat normal of its faces.
TEST_F(GeometryRendererTest, PointNormalsFallBackToFlatWithoutAttributeOne)
{
    // Counter-clockwise seen from +Z, so the flat normal is (0, 0, 1).
    const glm::vec3 corners[3] = {{-0.8f, -0.8f, 0.0f}, {0.8f, -0.8f, 0.0f}, {0.0f, 0.8f, 0.0f}};
    // Pointing along +Y although the triangle faces +Z, so the pixel tells which of the two
    // normals was used. All three corners share the value, so interpolation leaves it unchanged.
    const glm::vec3 normals[3] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    auto withNormals = qor::ArrayObject::Create(3);
    withNormals->Bind();
    withNormals->AddBufferBinding3f(0, corners);
    withNormals->AddBufferBinding3f(1, normals);
    withNormals->Unbind();
    auto withoutNormals = qor::ArrayObject::Create(3);
    withoutNormals->Bind();
    withoutNormals->AddBufferBinding3f(0, corners);
    withoutNormals->Unbind();

    GeometryStyle style;
    style.normalSource = FacesStyle::PointNormals;
    Drawn<GeometryRenderer> vertexNormals(withNormals);
    Frame(vertexNormals, style);
    EXPECT_EQ(glm::vec3(NormalAt(32, 40)), glm::vec3(0.0f, 1.0f, 0.0f));
    Drawn<GeometryRenderer> flat(withoutNormals);
    Frame(flat, style);
    EXPECT_EQ(glm::vec3(NormalAt(32, 40)), glm::vec3(0.0f, 0.0f, 1.0f));
    // A normal map that is not there falls back the same way.
    style.normalSource = FacesStyle::NormalMap;
    // This array does have attribute 1, so a +Z result shows that the fallback goes to the flat
    // normal and not to the vertex normals.
    Frame(vertexNormals, style);
    EXPECT_EQ(glm::vec3(NormalAt(32, 40)), glm::vec3(0.0f, 0.0f, 1.0f));
}

TEST_F(GeometryRendererTest, RenderModesChooseThePasses)
{
    Drawn<GeometryRenderer> renderer(GeometryName::PlaneZ);
    GeometryStyle style = PlaneStyle();
    style.surfaceMaterial = shader::Material(zolt::Color3f(1.0f, 1.0f, 1.0f));
    style.surfaceMaterial.useLighting = false;
    style.wireColor = zolt::Color3f(1.0f, 0.0f, 0.0f);
    style.pointSize = 5.0f;
    const Code white = {255, 255, 255, 0};
    const Code wire = {255, 0, 0, 0};
    // Inside a face, on the left edge, and just outside the top-right corner where only the corner's
    // 5-pixel point reaches.
    const glm::ivec2 inside = PixelOfUv(0.8f, 0.3f);
    // Only 0.01 inside the left edge, where both the face and its outline land. Solid therefore
    // gives white here and SolidAndWires gives the wire colour, which proves that the wires end up
    // on top. The inside probe keeps away from the plane's diagonals, where an inner triangle edge
    // could show as a wire.
    const glm::ivec2 edge = PixelOf(-0.8f + 0.01f, 0.3f);
    const glm::ivec2 corner = PixelOf(0.82f, 0.82f);
    struct Case {
        std::uint32_t mode;
        Code inside, edge, corner;
    };
    // The bare 7 expects an empty picture: such a mode must not fall back to another one.
    const Case cases[] = {
        {GeometryStyle::Points, BACKGROUND, BACKGROUND, white},
        {GeometryStyle::Wires, BACKGROUND, wire, BACKGROUND},
        {GeometryStyle::PointsAndWires, BACKGROUND, wire, white},
        {GeometryStyle::Solid, white, white, BACKGROUND},
        {GeometryStyle::SolidAndWires, white, wire, BACKGROUND},
        {7, BACKGROUND, BACKGROUND, BACKGROUND},
    };
    for (const Case& c : cases) {
        style.renderMode = c.mode;
        Frame(renderer, style);
        SaveColors("element_geometry_mode_" + std::to_string(c.mode) + ".png");
        EXPECT_EQ(ColorAt(inside.x, inside.y), c.inside) << "mode " << c.mode;
        EXPECT_EQ(ColorAt(edge.x, edge.y), c.edge) << "mode " << c.mode;
        EXPECT_EQ(ColorAt(corner.x, corner.y), c.corner) << "mode " << c.mode;
        // The polygon mode belongs to the whole GL context, so a pass that left it on lines would
        // turn later faces into outlines. The query can write two values, front and back, hence
        // the array.
        GLint polygonMode[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        EXPECT_EQ(polygonMode[0], static_cast<GLint>(GL_FILL));
    }
}

TEST_F(GeometryRendererTest, InstancesDrawOneCopyPerMatrix)
{
    Drawn<GeometryRenderer> renderer(GeometryName::Cube);
    GeometryStyle style;
    style.surfaceMaterial.useLighting = false;
    // Applied before each instance matrix, so it shrinks the cube but not its offset. In the other
    // order the copy at (-0.6, 0.5) would land at (-0.18, 0.15).
    renderer.SetPreInstancingTransform(glm::scale(glm::mat4(1.0f), glm::vec3(0.3f)));
    std::vector<glm::mat4> instances;
    for (float x : {-0.6f, 0.0f, 0.6f}) {
        instances.push_back(glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.5f, 0.0f)));
    }
    renderer.SetInstancingTransforms(instances);
    renderer.SetInstancingEnabled(true);
    Frame(renderer, style);
    SaveColors("element_geometry_instances.png");
    const Code grey = Bytes(style.surfaceMaterial.color, 0);
    for (float x : {-0.6f, 0.0f, 0.6f}) {
        EXPECT_EQ(ColorAt(PixelOf(x, 0.5f).x, PixelOf(x, 0.5f).y), grey) << x;
    }
    // Halfway between two copies, then below the row at the origin, where a cube drawn without its
    // matrix would appear.
    EXPECT_EQ(ColorAt(PixelOf(-0.3f, 0.5f).x, PixelOf(-0.3f, 0.5f).y), BACKGROUND);
    EXPECT_EQ(ColorAt(PixelOf(0.0f, 0.0f).x, PixelOf(0.0f, 0.0f).y), BACKGROUND);

    // Off: one plain cube at the origin, half a unit wide.
    renderer.SetInstancingEnabled(false);
    Frame(renderer, style);
    EXPECT_EQ(ColorAt(PixelOf(0.0f, 0.0f).x, PixelOf(0.0f, 0.0f).y), grey);
    EXPECT_EQ(ColorAt(PixelOf(-0.6f, 0.5f).x, PixelOf(-0.6f, 0.5f).y), BACKGROUND);

    // No matrices: nothing at all.
    renderer.SetInstancingEnabled(true);
    // Replaces the three earlier matrices. An empty list must not fall back to the plain cube,
    // which would cover the origin.
    renderer.SetInstancingTransforms({});
    Frame(renderer, style);
    EXPECT_EQ(ColorAt(PixelOf(0.0f, 0.0f).x, PixelOf(0.0f, 0.0f).y), BACKGROUND);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Counts beyond the instance block's 256 matrices: every instance is drawn, whichever run it falls in.
// All instances sit off the view except the probes, each in its own row.
TEST_F(GeometryRendererTest, InstancesBeyondOneBlockAreAllDrawn)
{
    struct Case {
        std::uint32_t instances;
        std::vector<std::uint32_t> probes;
    };
    // The probes take the first and last instance of each run: 300 splits into 256 + 44, and 1000
    // into three runs of 256 and one of 232.
    const Case cases[] = {{300, {0, 255, 256, 299}}, {1000, {0, 255, 256, 511, 512, 767, 768, 999}}};
    GeometryStyle style;
    style.surfaceMaterial.useLighting = false;
    const Code grey = Bytes(style.surfaceMaterial.color, 0);
    for (const Case& c : cases) {
        Drawn<GeometryRenderer> renderer(GeometryName::Cube);
        renderer.SetPreInstancingTransform(glm::scale(glm::mat4(1.0f), glm::vec3(0.1f)));
        std::vector<glm::mat4> instances(c.instances, glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 3.0f, 0.0f)));
        for (std::size_t row = 0; row < c.probes.size(); ++row) {
            // Eight probes reach from y = 0.8 down to -0.6, still in view, and the 0.1 scale keeps
            // neighbouring rows apart.
            instances[c.probes[row]] = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.8f - 0.2f * row, 0.0f));
        }
        renderer.SetInstancingTransforms(instances);
        renderer.SetInstancingEnabled(true);
        Frame(renderer, style);
        SaveColors("element_geometry_instances_" + std::to_string(c.instances) + ".png");
        for (std::size_t row = 0; row < c.probes.size(); ++row) {
            const glm::ivec2 p = PixelOf(0.0f, 0.8f - 0.2f * row);
            EXPECT_EQ(ColorAt(p.x, p.y), grey) << c.instances << " instances, instance " << c.probes[row];
        }
        EXPECT_EQ(ColorAt(PixelOf(0.5f, 0.0f).x, PixelOf(0.5f, 0.0f).y), BACKGROUND);
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(GeometryRendererTest, RendererWithoutArrayDrawsNothing)
{
    Drawn<GeometryRenderer> renderer;
    GeometryStyle style;
    // Asks for faces, wires and normals at once, so all of these have to cope with the missing
    // array.
    style.renderMode = GeometryStyle::SolidAndWires;
    style.showNormals = true;
    Frame(renderer, style);
    EXPECT_EQ(ColorAt(32, 32), BACKGROUND);
    // 9 names no built-in geometry, and construction itself must fail rather than a later frame.
    EXPECT_THROW(Drawn<GeometryRenderer>(static_cast<GeometryName>(9)), std::out_of_range);
}

}  // namespace
}  // namespace nevo::draw::testing
