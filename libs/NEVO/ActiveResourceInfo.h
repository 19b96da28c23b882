#pragma once
// One gadget shown in a view: its registered resource, the view's id and whether it is the view's
// active resource. nevo::GetActiveResources returns a list of them to the host.

#include <cstdint>
#include <memory>

namespace nevo {

class Resource;

struct ActiveResourceInfo {
    // Null when no registered resource has the gadget's id.
    std::shared_ptr<Resource> resource;
    // The view's index in the view list.
    std::uint32_t viewareaId = 0;
    bool isActive = false;
};

}  // namespace nevo
