#pragma once
// Which normal source a faces draw can honour: vertex normals need attribute 1, a normal map needs the
// texture; anything else falls back to flat normals. The geometry renderer asks it before every draw.

#include "NEVO_DRAW/src/FacesStyle.h"

namespace nevo::draw::internal {

inline FacesStyle::NormalSource ValidNormalSource(FacesStyle::NormalSource requested, bool hasNormals,
                                                  bool hasNormalMap)
{
    switch (requested) {
        case FacesStyle::PointNormals: return hasNormals ? FacesStyle::PointNormals : FacesStyle::FlatNormals;
        case FacesStyle::NormalMap: return hasNormalMap ? FacesStyle::NormalMap : FacesStyle::FlatNormals;
        default: return FacesStyle::FlatNormals;
    }
}

}  // namespace nevo::draw::internal
