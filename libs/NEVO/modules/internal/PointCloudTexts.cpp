#include "NEVO/modules/internal/PointCloudTexts.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "Utils/Units.h"

namespace nevo::modules::internal {

std::string PointCountText(std::uint32_t count) { return "Point count: " + std::to_string(count); }

std::string PointSpaceText(const std::optional<utils::SpaceDefinition>& space)
{
    return "Point space: " + (space ? space->id : std::string("N/A"));
}

std::string ApproxSizeText(float radius, const std::optional<utils::SpaceDefinition>& space)
{
    std::ostringstream size;
    // The classic locale: no decimal comma and no digit grouping, whatever the host's global locale.
    size.imbue(std::locale::classic());
    size.precision(2);
    // In double, so that a radius near the float limit does not double to infinity.
    const double diameter = 2.0 * static_cast<double>(radius);
    if (std::isfinite(diameter)) {
        size << diameter << ' ';
    } else {
        size << "N/A ";
    }
    if (space && utils::IsValidUnits(static_cast<std::uint8_t>(space->units))) {
        size << utils::GetUnitNames(space->units).abbreviation;
    }
    return "Approx size: " + size.str();
}

std::string ResolutionText(const glm::uvec2& resolution)
{
    return "Resolution: " + std::to_string(resolution.x) + " x " + std::to_string(resolution.y);
}

std::string CameraBasisText(const utils::BasisDefinition& basis) { return "Camera basis: " + basis.id; }

}  // namespace nevo::modules::internal
