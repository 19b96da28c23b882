#pragma once
// Base of every style: how one appearance of a renderer's object looks (visibility, model transform).
// Styles stream to versioned byte records, base level first, inside the framework's gadget state files.

#include <cstdint>
#include <istream>
#include <ostream>

#include "ZOLT/src/Transform.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT Style {
    zolt::Transform transform;
    // Last, so that a derived style's first small members fill the space after it.
    bool visible = true;

    Style() = default;
    Style(const Style&) = default;
    Style& operator=(const Style&) = default;
    virtual ~Style() = default;

    // Reads the 45-byte base level. Another version ends the read with false after its four bytes,
    // leaving the style untouched. Fields the stream cannot supply keep their values; so does a transform
    // that is not finite or would put the part out of sight (scaled to nothing, or beyond what a view
    // frames), with one warning.
    virtual bool ReadFromStream(std::istream& stream);
    // Writes the 45-byte base level: version 1, visible as one byte, the transform's 40 bytes.
    virtual void WriteToStream(std::ostream& stream);

protected:
    // Consumes one u32 and tells whether it is the expected version; an unreadable version matches none.
    bool ReadVersion(std::istream& stream, std::uint32_t expectedVersion);
};

}  // namespace nevo::draw
