#pragma once
// The built-in camera animator: a resource without data whose gadget records, plays and orbits the
// camera of the view that shows it. The resource registry adds it at start-up as "Camera Animator".

#include <memory>
#include <string>

#include "NEVO/Resource.h"
#include "nevo_export.h"

namespace nevo::modules {

class NEVO_EXPORT CameraAnimResource : public Resource {
public:
    explicit CameraAnimResource(const std::string& name);

    std::shared_ptr<Gadget> CreateGadget() override;
};

}  // namespace nevo::modules
