#pragma once
// The skeleton gadget's state file built from its documented layout, for the tests that write one for
// the gadget to read or compare what it wrote: base level, skeleton style, own level (99 bytes).

#include <cstdint>
#include <string>

#include "../tests/NevoTestSupport.h"
#include "ZOLT/src/Color.h"

namespace nevo::testing {

struct SkeletonState {
    std::uint32_t baseVersion = 0;
    // The style's two levels.
    std::uint32_t styleVersion = 1;
    std::uint32_t skeletonStyleVersion = 1;
    bool showBasis = false;
    bool showJoints = true;
    std::uint32_t renderMode = 0;
    // The gadget's own level.
    std::uint32_t ownVersion = 0;
    float animationTime = 0.0f;
    std::int32_t posingOption = 0;

    std::string Bytes() const
    {
        testing::Bytes bytes;
        bytes.Add(baseVersion);
        // Style: version, visible, identity transform (position, rotation x y z w, scale).
        bytes.Add(styleVersion).Byte(1).Floats({0, 0, 0}).Floats({0, 0, 0, 1}).Floats({1, 1, 1});
        // Skeleton style: version, material (colour, specular, shininess, metallic and lighting flags each
        // leading four bytes), basis, joints, render mode.
        bytes.Add(skeletonStyleVersion)
            .Add(zolt::Color3f(zolt::Color3b{179, 179, 179}))
            .Floats({0.5f, 60.0f})
            .Add(std::uint32_t(0))
            .Add(std::uint32_t(1))
            .Byte(showBasis)
            .Byte(showJoints)
            .Add(renderMode);
        bytes.Add(ownVersion).Add(animationTime).Add(posingOption);
        return bytes.str();
    }
};

// Where the animation time lies in the file.
constexpr std::size_t SKELETON_STATE_TIME_OFFSET = 91;

}  // namespace nevo::testing
