/*
 * Streams a GeometryStyle and builds its presets. Fields travel as raw values in a fixed order
 * after the base level and a version number, so the two stream methods must change together.
 * Values that select a branch or scale something are tested as they are read, each with its own
 * predicate.
 */
#include "NEVO_DRAW/src/GeometryStyle.h"

#include "NEVO_DRAW/src/ColorSource.h"
#include "NEVO_DRAW/src/RawStream.h"
#include "NEVO_DRAW/src/internal/MaterialStream.h"

namespace nevo::draw {

namespace {

constexpr std::uint32_t GEOMETRY_STYLE_VERSION = 2;

// The valid codes have a gap: 0 and 3 to 6 pass, while 1 and 2 are refused.
bool IsColorSource(std::uint32_t source)
{
    return source == color_source::Material || (source >= color_source::PerVertex && source <= color_source::Texture);
}

bool IsNormalSource(FacesStyle::NormalSource source) { return source <= FacesStyle::NormalMap; }

}  // namespace

bool GeometryStyle::ReadFromStream(std::istream& stream)
{
    // Both the base level and the version have to be read before the fields, which start right
    // behind them. On failure no field of this level is touched.
    if (!Style::ReadFromStream(stream) || !ReadVersion(stream, GEOMETRY_STYLE_VERSION)) {
        return false;
    }
    internal::ReadMaterial(stream, surfaceMaterial);
    std_ext::Read(stream, cullBackFacing);
    const char* caller = "nevo::draw::GeometryStyle::ReadFromStream";
    std_ext::ReadChecked(stream, pointSize, std_ext::IsPositiveSize, "point size", caller);
    std_ext::ReadChecked(stream, colorSource, IsColorSource, "colour source", caller);
    std_ext::Read(stream, showNormals);
    std_ext::ReadChecked(stream, normalsLength, std_ext::IsFiniteLength, "normals length", caller);
    std_ext::ReadChecked(stream, normalsColor, std_ext::IsFiniteColor, "normals colour", caller);
    std_ext::ReadChecked(stream, normalSource, IsNormalSource, "normal source", caller);
    std_ext::ReadChecked(stream, wireColor, std_ext::IsFiniteColor, "wire colour", caller);
    std_ext::ReadChecked(stream, wireThickness, std_ext::IsPositiveSize, "wire thickness", caller);
    // The bound is the last enumerator, so modes 0 to 4 pass. A mode appended to the enum needs
    // this bound moved.
    std_ext::ReadChecked(stream, renderMode, std_ext::UpTo(SolidAndWires), "render mode", caller);
    std_ext::Read(stream, useMatcap);
    return true;
}

void GeometryStyle::WriteToStream(std::ostream& stream)
{
    Style::WriteToStream(stream);
    std_ext::Write(stream, GEOMETRY_STYLE_VERSION);
    std_ext::Write(stream, surfaceMaterial);
    std_ext::Write(stream, cullBackFacing);
    std_ext::Write(stream, pointSize);
    std_ext::Write(stream, colorSource);
    std_ext::Write(stream, showNormals);
    std_ext::Write(stream, normalsLength);
    std_ext::Write(stream, normalsColor);
    std_ext::Write(stream, normalSource);
    std_ext::Write(stream, wireColor);
    std_ext::Write(stream, wireThickness);
    std_ext::Write(stream, renderMode);
    std_ext::Write(stream, useMatcap);
}

GeometryStyle GeometryStyle::GetPreset(PresetType preset)
{
    // Presets start from a default style, so whatever a case does not set, such as the render mode
    // Solid, keeps its default.
    GeometryStyle style;
    switch (preset) {
        case Matte:
            style.surfaceMaterial.color = zolt::Color3f(zolt::Color3b{230, 230, 230});
            style.surfaceMaterial.specular = 0.0f;
            break;
        case Gold:
            style.surfaceMaterial.color = zolt::Color3f(zolt::Color3b{192, 155, 58});
            style.surfaceMaterial.specular = 1.0f;
            style.surfaceMaterial.shininess = 51.0f;
            break;
        case NormalColors:
            // Colour source 4 takes the colour from the normal direction; lighting is switched off
            // so that shading does not alter those colours.
            style.surfaceMaterial.useLighting = false;
            style.colorSource = 4;
            break;
    }
    return style;
}

}  // namespace nevo::draw
