#include "NEVO_DRAW/src/internal/InstanceMatrices.h"

#include <algorithm>

#include "NEVO_DRAW/src/internal/ElementInterface.h"

namespace nevo::draw::internal {

void UploadInstanceMatrices(qor::UniformBuffer<glm::mat4>& buffer, const std::vector<glm::mat4>& matrices)
{
    const std::size_t blocks = std::max<std::size_t>(1, (matrices.size() + INSTANCE_BLOCK_MATRICES - 1) / INSTANCE_BLOCK_MATRICES);
    const std::size_t padded = blocks * INSTANCE_BLOCK_MATRICES;
    const std::vector<glm::mat4> padding(padded - matrices.size(), glm::mat4(1.0f));
    // A buffer of the right size takes the values in place: no new storage, no copy of the matrices to pad.
    if (buffer.GetCapacity() == padded) {
        buffer.SetData(matrices, 0);
        buffer.SetData(padding, static_cast<unsigned int>(matrices.size()));
        return;
    }
    if (padding.empty()) {
        buffer.Reset(matrices);
        return;
    }
    std::vector<glm::mat4> filled;
    filled.reserve(padded);
    filled.insert(filled.end(), matrices.begin(), matrices.end());
    filled.insert(filled.end(), padding.begin(), padding.end());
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
