#include "NEVO_DRAW/src/Style.h"

#include "NEVO_DRAW/src/RawStream.h"

namespace nevo::draw {

namespace {

constexpr std::uint32_t STYLE_VERSION = 1;
// What a version that cannot be read compares as: no level uses it.
constexpr std::uint32_t UNREADABLE_VERSION = 0xFFFFFFFFu;

}  // namespace

bool Style::ReadFromStream(std::istream& stream)
{
    if (!ReadVersion(stream, STYLE_VERSION)) {
        return false;
    }
    std_ext::Read(stream, visible);
    transform.LoadFromStream(stream);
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
