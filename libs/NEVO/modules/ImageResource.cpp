/*
 * Keeps one renderer for the resource's whole life and changes only the image inside it, so a new
 * image needs a redraw but no gadget reset. The AddImage functions build on this: the path form
 * loads a texture and passes it to the texture form, which creates and registers the resource.
 */
#include "NEVO/modules/ImageResource.h"

#include "NEVO/Nevo.h"
#include "NEVO/modules/internal/TextureGadget.h"
#include "NEVO_DRAW/src/PictureTexture.h"

namespace nevo::modules {

ImageResource::ImageResource(const std::string& name, const std::shared_ptr<qor::Texture2D>& texture)
    : Resource(name, "ImageResource"), renderer(std::make_shared<draw::ImageRenderer>(texture))
{
}

std::shared_ptr<Gadget> ImageResource::CreateGadget() { return std::make_shared<TextureGadget>(this); }

// The views draw the new image in the next frame, also when they draw only on demand.
void ImageResource::SetImage(const std::shared_ptr<qor::Texture2D>& texture)
{
    renderer->SetImage(texture);
    DrawOnNextUpdate();
}

void ImageResource::LoadImageFile(const std::string& path)
{
    renderer->LoadImageFile(path);
    DrawOnNextUpdate();
}

std::shared_ptr<ImageResource> AddImage(const std::string& name, const std::string& path)
{
    return AddImage(name, draw::LoadPictureTexture(path, false));
}

std::shared_ptr<ImageResource> AddImage(const std::string& name, const std::shared_ptr<qor::Texture2D>& texture)
{
    auto resource = std::make_shared<ImageResource>(name, texture);
    AddResource(resource);
    // Returned whether or not the registration took effect, so the caller's pointer is never null.
    return resource;
}

}  // namespace nevo::modules
