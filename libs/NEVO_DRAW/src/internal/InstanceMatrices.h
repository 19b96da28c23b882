#pragma once
// Uploading per-instance matrices so that the programs' instance block is always backed by its buffer,
// and drawing any number of instances through that fixed-size block. The geometry and skeleton
// renderers keep their instance, joint and bone matrices through it.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "QOR/UniformBuffer.h"

namespace nevo::draw::internal {

// The matrices from element 0 on, the buffer padded with identities to a whole number (at least one)
// of blocks of 256 matrices: a block larger than the range bound to it reads undefined values.
void UploadInstanceMatrices(qor::UniformBuffer<glm::mat4>& buffer, const std::vector<glm::mat4>& matrices);

// Draws `count` instances whose matrices the buffer holds from element 0 on, in runs of at most one
// block (600 gives 256, 256, 88; 0 gives none): run after run, the block's 256 matrices from the run's
// first instance on are bound at the instance binding and draw(instances in the run) is called.
void DrawInstanceRuns(const qor::UniformBuffer<glm::mat4>& buffer, std::uint32_t count,
                      const std::function<void(std::uint32_t)>& draw);

}  // namespace nevo::draw::internal
