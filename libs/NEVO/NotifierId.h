#pragma once
// The kinds of change that the engine's notification hub announces, each with the resource concerned.
// The resource registry, gadget manager and GUI generator notify; view areas and gadgets subscribe.

namespace nevo {

enum class NotifierId : int {
    ResourceAdded = 0,
    ResourceChanged = 1,
    ResourceRemoved = 2,
    GadgetCreated = 3,
    GuiValueChanged = 4,
};

}  // namespace nevo
