#pragma once
// How a visibility condition reads a flag: shown while it is true, or while it is false. Gadgets pass
// it to TElement::SetConditionBool when a row depends on one of their switches.

namespace nevo {

enum class BoolFunc : int {
    // The condition holds while the variable is true.
    IsTrue = 0,
    // The condition holds while the variable is false; every value other than 0 reads this way.
    IsFalse = 1,
};

}  // namespace nevo
