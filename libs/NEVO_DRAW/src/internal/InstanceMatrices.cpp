#include "NEVO_DRAW/src/internal/InstanceMatrices.h"

#include <algorithm>

#include "NEVO_DRAW/src/internal/ElementInterface.h"

namespace nevo::draw::internal {

void UploadInstanceMatrices(qor::UniformBuffer<glm::mat4>& buffer, const std::vector<glm::mat4>& matrices)
{
    const std::size_t blocks = std::max<std::size_t>(1, (matrices.size() + INSTANCE_BLOCK_MATRICES - 1) / INSTANCE_BLOCK_MATRICES);
    const std::size_t padded = blocks * INSTANCE_BLOCK_MATRICES;
    if (matrices.size() == padded) {
        buffer.Reset(matrices);
        return;
    }
    std::vector<glm::mat4> filled(matrices);
    filled.resize(padded, glm::mat4(1.0f));
    buffer.Reset(filled);
}

void DrawInstanceRuns(const qor::UniformBuffer<glm::mat4>& buffer, std::uint32_t count,
                      const std::function<void(std::uint32_t)>& draw)
{
    for (std::uint32_t first = 0; first < count; first += INSTANCE_BLOCK_MATRICES) {
        // Offsets are whole blocks of 16 KiB, a multiple of every uniform-buffer offset alignment.
        buffer.BindRange(INSTANCE_BINDING, first, INSTANCE_BLOCK_MATRICES);
        draw(std::min(count - first, INSTANCE_BLOCK_MATRICES));
    }
}

}  // namespace nevo::draw::internal
