#pragma once
// Fresh memory that an import is about to fill with a model's arrays.

#include <cstddef>

namespace zolt::io {

// Makes the pages of untouched room present at once, in large pages where whole ones fit, before the
// caller writes `bytes` bytes at `data`. Taking tens of megabytes one small page at a time costs far more
// than filling them (several times more on virtual machines). Only a hint: memory the system cannot give
// now comes later, page by page, as it would have. Rooms under 64 KB are left alone.
void PrepareToFill(void* data, std::size_t bytes);
// PrepareToFill in two steps, for room filled a piece at a time: the first asks for large pages over all
// of it and makes nothing present; the second makes one piece present.
void PreferLargePages(void* data, std::size_t bytes);
void MakePresent(void* data, std::size_t bytes);

}  // namespace zolt::io
