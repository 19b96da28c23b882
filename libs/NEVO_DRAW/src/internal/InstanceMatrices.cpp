#include "NEVO_DRAW/src/internal/InstanceMatrices.h"

#include "NEVO_DRAW/src/internal/ElementInterface.h"

namespace nevo::draw::internal {

void UploadInstanceMatrices(qor::UniformBuffer<glm::mat4>& buffer, const std::vector<glm::mat4>& matrices)
{
    if (matrices.size() >= INSTANCE_BLOCK_MATRICES) {
        buffer.Reset(matrices);
        return;
    }
    std::vector<glm::mat4> padded(matrices);
    padded.resize(INSTANCE_BLOCK_MATRICES, glm::mat4(1.0f));
    buffer.Reset(padded);
}

}  // namespace nevo::draw::internal
