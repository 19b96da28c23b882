#pragma once
// The kinds of change the framework announces through the engine's notification hub; every
// notification carries the id of the resource concerned.

namespace nevo {

enum class NotifierId : int {
    ResourceAdded = 0,
    ResourceChanged = 1,
    ResourceRemoved = 2,
    GadgetCreated = 3,
    GuiValueChanged = 4,
};

}  // namespace nevo
