#include "NEVO/modules/internal/PointCloudTexts.h"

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
    size << 2.0f * radius << ' ';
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
