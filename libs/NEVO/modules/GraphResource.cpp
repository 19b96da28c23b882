/*
 * Stores the points and resets the gadgets after each replacement, because a gadget reads the
 * points when it starts.
 */
#include "NEVO/modules/GraphResource.h"

#include "NEVO/modules/GraphGadget.h"

namespace nevo::modules {

GraphResource::GraphResource(const std::string& name) : Resource(name, TYPE_NAME) {}

GraphResource::~GraphResource() = default;

void GraphResource::SetData(const std::vector<float>& values)
{
    data_.clear();
    data_.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The index serves as x: {2.5, 4} becomes (0, 2.5), (1, 4). An empty input leaves no
        // points.
        data_.emplace_back(static_cast<float>(i), values[i]);
    }
    ResetGadgets();
}

void GraphResource::SetData(const std::vector<glm::vec2>& points)
{
    data_ = points;
    ResetGadgets();
}

std::shared_ptr<Gadget> GraphResource::CreateGadget() { return std::make_shared<GraphGadget>(this); }

}  // namespace nevo::modules
