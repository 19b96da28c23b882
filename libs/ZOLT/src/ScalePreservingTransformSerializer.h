#pragma once
// Reads and writes lists of scale-preserving transforms as JSON documents under the root name
// "transformation". Offered to host applications; the libraries themselves never call it.

#include "ZOLT/src/ScalePreservingTransform.h"
#include "ZOLT/src/ScalePreservingTransformSerializable.h"
#include "ZOLT/src/Serializer.h"

namespace zolt {

class ScalePreservingTransformSerializer
    : public utils::Serializer<ScalePreservingTransform, ScalePreservingTransformSerializable> {
public:
    ScalePreservingTransformSerializer() : Serializer("transformation") {}
};

} // namespace zolt
