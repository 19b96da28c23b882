#pragma once
// Reading a material's 28 raw bytes from a style stream with its flags kept to true or false.
// Every style that streams a material reads it through here.

#include <istream>

#include "NEVO_DRAW/src/shader/Material.h"

namespace nevo::draw::internal {

// Reads 28 bytes into the material; a stream that ends early leaves it as it was. Flag bytes other
// than 0 read as true, and the reserved bytes are kept zero, so a corrupt stream gives a sound record.
void ReadMaterial(std::istream& stream, shader::Material& material);

}  // namespace nevo::draw::internal
