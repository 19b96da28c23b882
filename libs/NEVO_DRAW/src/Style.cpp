#include "NEVO_DRAW/src/Style.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "NEVO_DRAW/src/RawStream.h"
#include "Utils/GlmFinite.h"
#include "Utils/Log.h"
#include "Utils/StreamSource.h"

namespace nevo::draw {

namespace {

constexpr std::uint32_t STYLE_VERSION = 1;
// What a version that cannot be read compares as: no level uses it.
constexpr std::uint32_t UNREADABLE_VERSION = 0xFFFFFFFFu;
// The stored transform: translation, rotation (x, y, z, w), scale, as floats.
constexpr std::size_t TRANSFORM_BYTES = 10 * sizeof(float);
// How far from the origin a view frames data: a part moved or scaled beyond it (or scaled below its
// inverse, to a point) can never be seen, so such a stored transform is damage.
constexpr float FARTHEST_SHOWN = 1e15f;
constexpr float SMALLEST_SHOWN_SCALE = 1.0f / FARTHEST_SHOWN;

// Whether a finite transform leaves a unit-sized part where a view can show it.
bool KeepsPartInSight(const glm::vec3& translation, const glm::vec3& scale)
{
    for (int i = 0; i < 3; ++i) {
        const float size = std::abs(scale[i]);
        if (size < SMALLEST_SHOWN_SCALE || size > FARTHEST_SHOWN) return false;
    }
    return glm::length(glm::dvec3(translation)) <= static_cast<double>(FARTHEST_SHOWN);
}

}  // namespace

bool Style::ReadFromStream(std::istream& stream)
{
    if (!ReadVersion(stream, STYLE_VERSION)) {
        return false;
    }
    std_ext::Read(stream, visible);
    // Whole before it is used: a stream cut inside it leaves the transform as it was (the stream's
    // reader sees it failed).
    char bytes[TRANSFORM_BYTES];
    if (!stream.read(bytes, sizeof(bytes))) {
        return true;
    }
    glm::vec3 translation;
    glm::quat rotation;
    glm::vec3 scale;
    std::memcpy(&translation[0], bytes, sizeof(translation));
    std::memcpy(&rotation.x, bytes + 12, sizeof(float));
    std::memcpy(&rotation.y, bytes + 16, sizeof(float));
    std::memcpy(&rotation.z, bytes + 20, sizeof(float));
    std::memcpy(&rotation.w, bytes + 24, sizeof(float));
    std::memcpy(&scale[0], bytes + 28, sizeof(scale));
    const bool finite = glm_ext::IsFinite(translation) && glm_ext::IsFinite(rotation) && glm_ext::IsFinite(scale);
    if (finite && !KeepsPartInSight(translation, scale)) {
        ulog::Warn("A stored transform" + utils::InStreamSource(stream) +
                       " would put its part out of sight (scaled to nothing or beyond what a view frames); the "
                       "transform is kept as it was.",
                   "nevo::draw::Style::ReadFromStream");
        return true;
    }
    // The transform's own reader refuses values that are not finite, in the same words for every file.
    std::istringstream whole(std::string(bytes, sizeof(bytes)));
    const utils::ScopedStreamSource source(whole, utils::StreamSource(stream));
    transform.LoadFromStream(whole);
    return true;
}

void Style::WriteToStream(std::ostream& stream)
{
    std_ext::Write(stream, STYLE_VERSION);
    std_ext::Write(stream, visible);
    transform.SaveToStream(stream);
}

bool Style::ReadVersion(std::istream& stream, std::uint32_t expectedVersion)
{
    std::uint32_t version = UNREADABLE_VERSION;
    std_ext::Read(stream, version);
    return version == expectedVersion;
}

}  // namespace nevo::draw
