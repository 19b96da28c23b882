#pragma once
// The gadget state files written by hand from their documented layouts, for the tests that compare them
// with what the gadgets write: the base level (version 0), the style's stream (its 45-byte base level,
// then its own version and fields), the gadget's own level. Every value is a plain field here, so a
// test states the file it expects without the classes that write it.

#include <array>
#include <cstdint>
#include <string>

#include "NevoTestSupport.h"

namespace nevo::testing {

using Floats3 = std::array<float, 3>;

// A byte colour channel as a float colour holds it: the byte times the float nearest to 1/255.
constexpr float ByteChannel(std::uint8_t channel) { return static_cast<float>(channel) * (1.0f / 255.0f); }

// The style base level: version 1, visible, translation, rotation x y z w, scale.
struct StyleBase {
    bool visible = true;
    Floats3 translation{0, 0, 0};
    std::array<float, 4> rotation{0, 0, 0, 1};
    Floats3 scale{1, 1, 1};

    void AddTo(Bytes& bytes) const
    {
        bytes.Add(std::uint32_t{1}).Byte(visible);
        for (float v : translation) bytes.Add(v);
        for (float v : rotation) bytes.Add(v);
        for (float v : scale) bytes.Add(v);
    }
};

// The 28-byte material: colour, specular, shininess, then metallic and lighting, each flag the first byte
// of a four-byte group.
struct MaterialBytes {
    Floats3 colour{ByteChannel(179), ByteChannel(179), ByteChannel(179)};
    float specular = 0.5f;
    float shininess = 60.0f;
    bool metallic = false;
    bool lighting = true;

    void AddTo(Bytes& bytes) const
    {
        for (float v : colour) bytes.Add(v);
        bytes.Add(specular).Add(shininess);
        bytes.Byte(metallic).Byte(0).Add(std::uint16_t{0});
        bytes.Byte(lighting).Byte(0).Add(std::uint16_t{0});
    }
};

inline void AddFloats(Bytes& bytes, const Floats3& values)
{
    for (float v : values) bytes.Add(v);
}

// The head every gadget state file shares: the gadget base level (version 0), the style base level and
// the style's own version.
inline Bytes StateHead(const StyleBase& base, std::uint32_t styleVersion)
{
    Bytes bytes;
    bytes.Add(std::uint32_t{0});
    base.AddTo(bytes);
    bytes.Add(styleVersion);
    return bytes;
}

// The fields the geometry and point-cloud styles (version 2) begin with, after the state head.
inline Bytes PointStyleHead(const StyleBase& base, const MaterialBytes& material, bool cullBackFacing, float pointSize,
                            std::uint32_t colourSource, bool showNormals, float normalLength,
                            const Floats3& normalColour)
{
    Bytes bytes = StateHead(base, 2);
    material.AddTo(bytes);
    bytes.Byte(cullBackFacing).Add(pointSize).Add(colourSource).Byte(showNormals).Add(normalLength);
    AddFloats(bytes, normalColour);
    return bytes;
}

// Geometry and mesh gadgets: the geometry style (version 2), own version 1, the matcap index.
struct GeometryStateBytes {
    StyleBase base;
    MaterialBytes material;
    bool cullBackFacing = false;
    float pointSize = 10.0f;
    std::int32_t colourSource = 0;
    bool showNormals = false;
    float normalsLength = 0.1f;
    Floats3 normalsColour{0, 0, 0};
    std::int32_t normalSource = 0;
    Floats3 wireColour{0, 0, 0};
    float wireThickness = 1.0f;
    std::int32_t drawingMode = 3;
    bool useMatcap = false;
    std::int32_t matcapIndex = 5;

    std::string str() const
    {
        Bytes bytes = PointStyleHead(base, material, cullBackFacing, pointSize, colourSource, showNormals,
                                     normalsLength, normalsColour);
        bytes.Add(normalSource);
        AddFloats(bytes, wireColour);
        bytes.Add(wireThickness).Add(drawingMode).Byte(useMatcap);
        bytes.Add(std::uint32_t{1}).Add(matcapIndex);
        return bytes.str();
    }
};

// A geometry state whose every field differs from the default, so a field out of place shows.
inline GeometryStateBytes DistinctGeometryState()
{
    GeometryStateBytes distinct;
    distinct.base = {false, {1, 2, 3}, {0, 0, 0.6f, 0.8f}, {2, 2, 0.5f}};
    distinct.material = {{0.1f, 0.2f, 0.3f}, 0.25f, 12.0f, true, false};
    distinct.cullBackFacing = true;
    distinct.pointSize = 7.0f;
    distinct.colourSource = 4;
    distinct.showNormals = true;
    distinct.normalsLength = 0.75f;
    distinct.normalsColour = {0.4f, 0.5f, 0.6f};
    distinct.normalSource = 1;
    distinct.wireColour = {0.7f, 0.8f, 0.9f};
    distinct.wireThickness = 3.5f;
    distinct.drawingMode = 2;
    distinct.useMatcap = true;
    distinct.matcapIndex = 1;
    return distinct;
}

// Point-cloud and scan gadgets: the point-cloud style (version 2), own version 0, the five colouring
// fields. The gadget's constructor sets point size 1, normal length 0.005, normal colour (0, 245, 255)
// and the lighting off over the style's defaults.
struct PointCloudStateBytes {
    StyleBase base;
    MaterialBytes material{{ByteChannel(179), ByteChannel(179), ByteChannel(179)}, 0.5f, 60.0f, false, false};
    bool cullBackFacing = false;
    float pointSize = 1.0f;
    std::uint32_t styleColourSource = 0;
    bool showNormals = false;
    float normalLength = 0.005f;
    Floats3 normalColour{0.0f, ByteChannel(245), 1.0f};
    std::int32_t colourSource = 0;
    std::int32_t colouringOption = 0;
    std::int32_t dataOption = 0;
    float correction = 1.0f;
    std::int32_t colourMap = 5;

    std::string str() const
    {
        Bytes bytes = PointStyleHead(base, material, cullBackFacing, pointSize, styleColourSource, showNormals,
                                     normalLength, normalColour);
        bytes.Add(std::uint32_t{0}).Add(colourSource).Add(colouringOption).Add(dataOption).Add(correction).Add(colourMap);
        return bytes.str();
    }
};

// Skeleton gadget: the skeleton style (version 1), own version 0, animation time and posing option.
struct SkeletonStateBytes {
    StyleBase base;
    MaterialBytes material;
    bool showBasis = false;
    bool showJoints = true;
    std::uint32_t drawingMode = 0;
    float animationTime = 0.0f;
    std::int32_t posingOption = 0;

    std::string str() const
    {
        Bytes bytes = StateHead(base, 1);
        material.AddTo(bytes);
        bytes.Byte(showBasis).Byte(showJoints).Add(drawingMode);
        bytes.Add(std::uint32_t{0}).Add(animationTime).Add(posingOption);
        return bytes.str();
    }
};

// Image gadget: the image style (version 2; fit, aspect and filtering first), own version 0, the
// colour-transformation flag.
struct ImageStateBytes {
    StyleBase base;
    bool fitToViewport = true;
    bool keepAspectRatio = true;
    bool nearestFiltering = false;
    std::array<bool, 2> mirror{false, false};
    std::array<bool, 4> channels{true, true, true, true};
    std::array<float, 4> offsets{0, 0, 0, 0};
    std::array<float, 4> multipliers{1, 1, 1, 1};
    bool programFlag = false;
    bool useTransform = false;
    bool colourTransformation = false;

    std::string str() const
    {
        Bytes bytes = StateHead(base, 2);
        bytes.Byte(fitToViewport).Byte(keepAspectRatio).Byte(nearestFiltering);
        for (bool b : mirror) bytes.Byte(b);
        for (bool b : channels) bytes.Byte(b);
        for (float v : offsets) bytes.Add(v);
        for (float v : multipliers) bytes.Add(v);
        bytes.Byte(programFlag).Byte(useTransform);
        bytes.Add(std::uint32_t{0}).Byte(colourTransformation);
        return bytes.str();
    }
};

}  // namespace nevo::testing
