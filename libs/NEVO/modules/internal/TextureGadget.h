#pragma once
// Presenter of an image in one view: draws the image resource's renderer with a style of its own
// (filtering, fitting, mirroring, channels, colour transformation) and keeps it in its state file.

#include <istream>
#include <memory>
#include <ostream>

#include <glm/vec3.hpp>

#include "NEVO/Gadget.h"
#include "NEVO_DRAW/src/ImageStyle.h"

namespace nevo::modules {

class ImageResource;

// Not exported: hosts reach it through ImageResource::CreateGadget and the base class.
class TextureGadget : public Gadget {
public:
    explicit TextureGadget(const ImageResource* resource);
    TextureGadget(const TextureGadget&) = default;
    TextureGadget(TextureGadget&&) = default;
    ~TextureGadget() override;

    void Initialize() override;
    void GenerateGui(GuiGenerator& generator) override;
    // The image is drawn in screen space: the camera only goes to a fixed spot.
    bool FocusCamera(glm::vec3& lookAt, glm::vec3& cameraPosition) const override;

protected:
    // This class's level after the base gadget's: the style stream, version 0, the colour-transformation
    // flag as one byte. Reading stops at the first item that fails; what was read before it stays.
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) const override;

private:
    // Only shows or hides the colour-transformation rows; the style's transformation applies either way.
    bool colorTransformationShown = false;
    std::shared_ptr<draw::ImageStyle> style;
    const ImageResource* resource;
};

}  // namespace nevo::modules
