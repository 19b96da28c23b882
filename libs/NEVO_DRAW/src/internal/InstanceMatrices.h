#pragma once
// Uploading per-instance matrices so that the programs' instance block is always backed by its buffer.
// The geometry and skeleton renderers keep their instance, joint and bone matrices through it.

#include <vector>

#include <glm/mat4x4.hpp>

#include "QOR/UniformBuffer.h"

namespace nevo::draw::internal {

// The matrices from element 0 on, the buffer padded with identities to at least the block's 256
// matrices: a block larger than its buffer reads undefined values.
void UploadInstanceMatrices(qor::UniformBuffer<glm::mat4>& buffer, const std::vector<glm::mat4>& matrices);

}  // namespace nevo::draw::internal
