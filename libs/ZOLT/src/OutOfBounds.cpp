/*
 * Builds the base exception's message from both indices first, so that what() is ready to log.
 */
#include "ZOLT/src/OutOfBounds.h"

#include "Utils/Log.h"

namespace std_ext {

OutOfBounds::OutOfBounds(std::uint64_t x, std::uint64_t y, std::string caller)
    : std::out_of_range("Grid element index (" + std::to_string(x) + ", " + std::to_string(y) + ") out of bounds") {
    ulog::Crash(what(), caller);
}

}  // namespace std_ext
