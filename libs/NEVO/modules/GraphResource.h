#pragma once
// A 2D line graph's points handed to the framework. The host registers it with nevo::AddResource and
// may replace the points at any time; each view's GraphGadget draws them with a renderer of its own.

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "NEVO/Resource.h"
#include "nevo_export.h"

namespace nevo::modules {

class NEVO_EXPORT GraphResource : public Resource {
public:
    static constexpr const char* TYPE_NAME = "GraphResource";

    explicit GraphResource(const std::string& name);
    GraphResource(const GraphResource& other) = default;
    GraphResource(GraphResource&& other) = default;
    ~GraphResource() override;

    // Point i becomes (i, values[i]); the views rebuild their gadgets, which start at default settings.
    void SetData(const std::vector<float>& values);
    // The points as given; the views rebuild their gadgets.
    void SetData(const std::vector<glm::vec2>& points);
    const std::vector<glm::vec2>& GetData() const { return data_; }

    std::shared_ptr<Gadget> CreateGadget() override;

private:
    std::vector<glm::vec2> data_;
};

}  // namespace nevo::modules
