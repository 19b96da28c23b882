#pragma once
// Vertex colours of the frustum renderer's line set, recoloured group by group when a style colour
// changed. Plain data so tests can check which vertices change and when an upload is due.

#include <array>
#include <cstddef>
#include <vector>

#include "NEVO_DRAW/src/internal/FrustumLines.h"
#include "ZOLT/src/Color.h"

namespace nevo::draw::internal {

// The vertex whose colour stands for its group: near 0, far 16, apex 24.
constexpr std::array<std::size_t, 3> FRUSTUM_GROUP_PROBES{0, 16, 24};

// Gives every group whose probe vertex differs (by more than 1e-6 in a channel) its new colour.
// colors holds the 32 vertex colours. True when any group changed, so one upload is due.
inline bool UpdateFrustumColors(std::vector<zolt::Color3f>& colors, const zolt::Color3f& nearColor,
                                const zolt::Color3f& farColor, const zolt::Color3f& apexColor)
{
    const std::array<zolt::Color3f, 3> wanted{nearColor, farColor, apexColor};
    const std::array<FrustumLineGroup, 3> groups{FrustumLineGroup::NEAR, FrustumLineGroup::FAR,
                                                 FrustumLineGroup::APEX};
    bool changed = false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (colors[FRUSTUM_GROUP_PROBES[g]] == wanted[g]) {
            continue;
        }
        changed = true;
        for (std::size_t vertex = 0; vertex < colors.size(); ++vertex) {
            if (FrustumLineVertexGroup(vertex) == groups[g]) {
                colors[vertex] = wanted[g];
            }
        }
    }
    return changed;
}

}  // namespace nevo::draw::internal
