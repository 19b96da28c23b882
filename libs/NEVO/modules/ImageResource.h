#pragma once
// A 2D image shown in screen space by the framework: one image renderer whose texture the host may swap
// at any time; every view draws it with its own texture gadget. Hosts make it with AddImage.

#include <memory>
#include <string>

#include "NEVO/Resource.h"
#include "NEVO_DRAW/src/ImageRenderer.h"
#include "QOR/Texture2D.h"
#include "nevo_export.h"

namespace nevo::modules {

class NEVO_EXPORT ImageResource : public Resource {
public:
    // An empty texture pointer gives a resource whose views show nothing until an image is set.
    ImageResource(const std::string& name, const std::shared_ptr<qor::Texture2D>& texture);
    // Copies share the renderer.
    ImageResource(const ImageResource&) = default;
    ImageResource(ImageResource&&) = default;

    std::shared_ptr<Gadget> CreateGadget() override;

    // Every view shows the new image at once, fitted by its own style.
    void SetImage(const std::shared_ptr<qor::Texture2D>& texture);
    // Whatever the file gives; nothing shown when it cannot be read. The context must be current.
    void LoadImageFile(const std::string& path);
    std::shared_ptr<draw::ImageRenderer> GetObjectPtr() const { return renderer; }

private:
    std::shared_ptr<draw::ImageRenderer> renderer;
};

// Loads the file (context current) and registers its image.
NEVO_EXPORT std::shared_ptr<ImageResource> AddImage(const std::string& name, const std::string& path);
// Registers the texture as an image (ignored before start-up, like every resource).
NEVO_EXPORT std::shared_ptr<ImageResource> AddImage(const std::string& name,
                                                    const std::shared_ptr<qor::Texture2D>& texture);

}  // namespace nevo::modules
