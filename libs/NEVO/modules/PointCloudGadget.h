#pragma once
// Shows a point-cloud resource in one view: adds the resource's renderer with its own style, fills the
// settings panel (size, culling, material, colour source, channels, normals) and keeps them per view.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "NEVO/Gadget.h"
#include "nevo_export.h"

namespace nevo::draw {
struct PointCloudStyle;
}

namespace nevo::modules {

class PointCloudResource;

class NEVO_EXPORT PointCloudGadget : public Gadget {
public:
    // The gadget's choice of per-point colours, kept in its state file.
    struct Coloring {
        // 0 material, 1 normals, 2 a colour channel, 3 a float channel through a colour map.
        std::int32_t colorSource = 0;
        std::int32_t coloringOption = 0;
        std::int32_t dataOption = 0;
        // Divides the float channel's range: above 1 the top of the map starts lower.
        float correction = 1.0f;
        // A zolt::ColorMap value, gray-scale by default.
        std::int32_t colorMap = 5;
    };

    // A new style with point size 1, short cyan normals and the points' lighting off.
    explicit PointCloudGadget(const PointCloudResource* resource);
    // Copies share the style.
    PointCloudGadget(const PointCloudGadget&) = default;
    PointCloudGadget(PointCloudGadget&&) = default;
    ~PointCloudGadget() override;

    // The state file first, then the resource's renderer with the style in layer 0. Without a stored
    // choice a cloud with a colour channel shows its first one.
    void Initialize() override;
    void GenerateGui(GuiGenerator& generator) override;
    // Frames the cloud's bounding sphere about its centre of mass from along (1, 1, 1), with near and far
    // planes that keep every point.
    bool FocusCamera(glm::vec3& target, glm::vec3& position) const override;

protected:
    // Takes the caller's style and sets only the normals' length and colour on it.
    PointCloudGadget(const PointCloudResource* resource, std::shared_ptr<draw::PointCloudStyle> style);

    // Point count, space and approximate size.
    void AddGuiHeader(GuiGenerator& generator);
    void AddGuiColorSource(GuiGenerator& generator);
    void AddGuiDisplayNormals(GuiGenerator& generator);

    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) const override;

    // Writes the style's colour source for the gadget's choice and refreshes the shared colours.
    virtual void OnColorSourceChange();
    // The chosen colour channel to the shared renderer.
    void UpdateColors() const;
    // The chosen float channel through the colour map to the shared renderer.
    void UpdateDataMapping() const;

    const std::shared_ptr<draw::PointCloudStyle>& GetStyle() const { return style_; }
    const Coloring& GetColoring() const { return coloring_; }

private:
    const PointCloudResource* resource_;
    std::shared_ptr<draw::PointCloudStyle> style_;
    Coloring coloring_;
};

}  // namespace nevo::modules
