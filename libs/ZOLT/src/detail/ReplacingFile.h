#pragma once
// zolt's writers save through the shared replacing file of utils.

#include "Utils/ReplacingFile.h"

namespace zolt::internal {

using utils::ReplacingFile;
using utils::WriteReplacing;

}  // namespace zolt::internal
