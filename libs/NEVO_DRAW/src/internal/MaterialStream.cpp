#include "NEVO_DRAW/src/internal/MaterialStream.h"

#include <cstddef>
#include <cstring>

namespace nevo::draw::internal {

void ReadMaterial(std::istream& stream, shader::Material& material)
{
    char bytes[sizeof(shader::Material)];
    if (!stream.read(bytes, sizeof(bytes))) {
        return;
    }
    shader::Material read;
    std::memcpy(static_cast<void*>(&read.color), bytes + offsetof(shader::Material, color), sizeof(read.color));
    std::memcpy(&read.specular, bytes + offsetof(shader::Material, specular), sizeof(float));
    std::memcpy(&read.shininess, bytes + offsetof(shader::Material, shininess), sizeof(float));
    read.metallic = bytes[offsetof(shader::Material, metallic)] != 0;
    read.useLighting = bytes[offsetof(shader::Material, useLighting)] != 0;
    material = read;
}

}  // namespace nevo::draw::internal
