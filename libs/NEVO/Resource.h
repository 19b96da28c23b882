#pragma once
// Base of every piece of displayable data the host hands to the framework; the registry lists
// resources and each view asks a resource for the gadget that shows it.

#include <memory>
#include <string>

#include "NEVO/ResourceId.h"
#include "nevo_export.h"

namespace nevo {

class Gadget;

// Held only by std::shared_ptr made with std::make_shared of the concrete class, whose control block
// runs the concrete destructor.
class NEVO_EXPORT Resource {
public:
    explicit Resource(const ResourceId& id);
    Resource(const std::string& name, const std::string& type);
    Resource(const Resource&) = default;
    Resource(Resource&&) = default;
    // Virtual, so a resource released through a base pointer of any kind runs its own destructor.
    virtual ~Resource() = default;

    // The gadget that shows this resource in one view.
    virtual std::shared_ptr<Gadget> CreateGadget() = 0;
    // Once per frame, in registry order.
    virtual void Update(float seconds);

    const ResourceId& GetId() const { return id_; }
    // Asks the views to rebuild this resource's gadgets, when it is registered.
    void ResetGadgets();

protected:
    void DrawOnNextUpdate() const;

private:
    ResourceId id_;
};

}  // namespace nevo
