#pragma once
// Exceptions for misuse that every library of the family shares.

#include <stdexcept>

#include "utils_export.h"

namespace std_ext {

// Thrown where a switch over an enumeration meets a value it does not handle.
class UTILS_EXPORT UnhandledConditionError : public std::logic_error {
public:
    UnhandledConditionError() : std::logic_error("Unhandled condition.") {}
};

}  // namespace std_ext
