#include "ZOLT/src/Grid.h"

namespace zolt {

// The grid of strings is built once here and exported; other cell types are instantiated where used.
template class Grid<std::string>;

}  // namespace zolt
