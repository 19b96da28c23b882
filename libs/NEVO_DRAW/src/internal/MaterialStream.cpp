/*
 * Decodes the raw bytes of a material into a fresh record field by field, and replaces the
 * caller's material only when the read was complete and the numbers are finite.
 */
#include "NEVO_DRAW/src/internal/MaterialStream.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "NEVO_DRAW/src/RawStream.h"
#include "Utils/Log.h"
#include "Utils/StreamSource.h"

namespace nevo::draw::internal {

void ReadMaterial(std::istream& stream, shader::Material& material)
{
    char bytes[sizeof(shader::Material)];
    // A short read also leaves the stream in its failed state, which the caller can still test.
    if (!stream.read(bytes, sizeof(bytes))) {
        return;
    }
    shader::Material read;
    std::memcpy(static_cast<void*>(&read.color), bytes + offsetof(shader::Material, color), sizeof(read.color));
    std::memcpy(&read.specular, bytes + offsetof(shader::Material, specular), sizeof(float));
    std::memcpy(&read.shininess, bytes + offsetof(shader::Material, shininess), sizeof(float));
    // Comparing the byte turns a stored 2 into true; copied raw, it would give a bool an invalid
    // value.
    read.metallic = bytes[offsetof(shader::Material, metallic)] != 0;
    read.useLighting = bytes[offsetof(shader::Material, useLighting)] != 0;
    // A NaN colour or shininess would draw the object black or not at all, and be saved again.
    if (!std_ext::IsFiniteColor(read.color) || !std::isfinite(read.specular) || !std::isfinite(read.shininess)) {
        ulog::Warn("The stored material" + utils::InStreamSource(stream) + " is not finite; the current material is kept.",
                   "nevo::draw::internal::ReadMaterial");
        // The record's bytes are already consumed, so the next read still starts right after it.
        return;
    }
    material = read;
}

}  // namespace nevo::draw::internal
