#pragma once
// Numbers that place a view inside the window as a fraction of the window plus pixels, and their text
// form "relative,pixels" ("x;y" for positions and sizes) used by look files.

#include <string>

#include "nevo_export.h"

namespace nevo {

struct CompositeFloat {
    // 1 is the whole parent.
    float relative = 0.0f;
    float pixels = 0.0f;
};

struct CompositePosition {
    CompositeFloat x{0.0f, 0.0f};
    CompositeFloat y{0.0f, 0.0f};
};

struct CompositeSize {
    CompositeFloat width{1.0f, 0.0f};
    CompositeFloat height{1.0f, 0.0f};
};

// Each logs why and throws std::runtime_error on a malformed text: not exactly two parts, or a part
// that is not wholly a finite floating-point number.
NEVO_EXPORT CompositeFloat StringToCompositeFloat(const std::string& text);
NEVO_EXPORT CompositePosition StringToCompositePosition(const std::string& text);
NEVO_EXPORT CompositeSize StringToCompositeSize(const std::string& text);

}  // namespace nevo
