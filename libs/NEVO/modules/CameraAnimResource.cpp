/*
 * Passes the type name to the base class and answers each gadget request with a new animator
 * gadget for this resource.
 */
#include "NEVO/modules/CameraAnimResource.h"

#include "NEVO/modules/CameraAnimGadget.h"

namespace nevo::modules {

CameraAnimResource::CameraAnimResource(const std::string& name) : Resource(name, "CameraAnimResource") {}

std::shared_ptr<Gadget> CameraAnimResource::CreateGadget() { return std::make_shared<CameraAnimGadget>(this); }

}  // namespace nevo::modules
