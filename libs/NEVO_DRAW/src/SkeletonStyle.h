#pragma once
// Per-view appearance of a skeleton: material, joints and bone frames shown, and the look of the bones.
// The framework's skeleton gadget owns one and stores it in its state file.

#include <cstdint>

#include "NEVO_DRAW/src/Style.h"
#include "NEVO_DRAW/src/shader/Material.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT SkeletonStyle : public Style {
    enum RenderMode : std::uint32_t {
        // Lit octahedra; also what any unknown value draws.
        Octahedron = 0,
        WiredOctahedron = 1,
        // Lines and joint points.
        Stickman = 2,
    };

    // Colour of the stick figure; material of the octahedra and joint spheres.
    shader::Material material{zolt::Color3f(zolt::Color3b{179, 179, 179})};
    bool showBasis = false;
    bool showJoints = true;
    std::uint32_t renderMode = Octahedron;

    SkeletonStyle() = default;
    SkeletonStyle(const SkeletonStyle&) = default;
    SkeletonStyle& operator=(const SkeletonStyle&) = default;
    ~SkeletonStyle() override = default;

    // The Style level, then 38 bytes: version 1, material, basis, joints, render mode.
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) override;
};

}  // namespace nevo::draw
