#pragma once
// The error of addressing a grid cell outside its width and height; it logs itself when built.
// Thrown by zolt::Grid's bounds-tested accessors, and so by the scan's index grid and the text table.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "zolt_export.h"

namespace std_ext {

class ZOLT_EXPORT OutOfBounds : public std::out_of_range {
public:
    // Writes one critical log line with the message and the caller, so the access is recorded even
    // when a caller catches the exception and carries on.
    OutOfBounds(std::uint64_t x, std::uint64_t y, std::string caller);
};

}  // namespace std_ext
