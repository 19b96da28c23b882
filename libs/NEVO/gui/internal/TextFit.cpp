/*
 * Shortens texts by measuring candidate cuts through the caller's extent function, and limits
 * label columns by plain arithmetic.
 */
#include "NEVO/gui/internal/TextFit.h"

#include <algorithm>

namespace nevo::gui::internal {

// The extent grows with each character added, so the longest head that fits is found by halving.
CEGUI::String ShortenToFit(const CEGUI::String& text, float room, const CEGUI::String& ellipsis,
                           const TextExtent& extent)
{
    if (extent(text) <= room) return text;
    const auto shortened = [&](std::size_t length) {
        CEGUI::String head = text.substr(0, length);
        while (!head.empty() && head[head.length() - 1] == ' ') head.erase(head.length() - 1);
        return head + ellipsis;
    };
    // The answer stays at fits or above and below tooLong. Length 0 is never measured, so the
    // ellipsis alone may be wider than the room.
    std::size_t fits = 0;
    std::size_t tooLong = text.length();
    while (tooLong - fits > 1) {
        const std::size_t middle = fits + (tooLong - fits) / 2;
        if (extent(shortened(middle)) <= room) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    return shortened(fits);
}

float LabelColumnWidth(float wanted, float rowWidth)
{
    // A wanted 170 in a row of 200 gives 140; a row of 50 gives 0.
    return std::max(0.0f, std::min(wanted, rowWidth - SMALLEST_LABELLED_CONTROL));
}

}  // namespace nevo::gui::internal
