#pragma once
// The information labels at the top of the point-cloud, scan and image panels.
// The point-cloud, scan and image gadgets put them in their panels.

#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "Utils/BasisDefinition.h"
#include "Utils/SpaceDefinition.h"
#include "nevo_export.h"

namespace nevo::modules::internal {

// "Point count: 1234".
NEVO_EXPORT std::string PointCountText(std::uint32_t count);
// "Point space: " and the space id, or "N/A" without a space.
NEVO_EXPORT std::string PointSpaceText(const std::optional<utils::SpaceDefinition>& space);
// "Approx size: " and twice the radius with two significant digits (0.85, 12, 1.2e+02) in the "C"
// locale, a blank and the abbreviation of the space's unit; without a space the text ends with the blank.
// A radius that is not finite gives "N/A" for the number.
NEVO_EXPORT std::string ApproxSizeText(float radius, const std::optional<utils::SpaceDefinition>& space);
// "Resolution: 640 x 480".
NEVO_EXPORT std::string ResolutionText(const glm::uvec2& resolution);
// "Camera basis: " and the id of the basis definition.
NEVO_EXPORT std::string CameraBasisText(const utils::BasisDefinition& basis);

}  // namespace nevo::modules::internal
