#pragma once
// Samples per pixel of each anti-aliasing method, and the method the render system falls back to when
// the driver offers fewer samples than asked for. Kept free of GL so tests can check it.

#include "NEVO_DRAW/src/AntiAliasing.h"

namespace nevo::draw::internal {

// 1, 2, 4, 8, 16 for methods 0 to 4; 1 for FXAA and for unknown values.
inline int SampleCount(AntiAliasing method)
{
    switch (method) {
        case AntiAliasing::Msaa2:
            return 2;
        case AntiAliasing::Msaa4:
            return 4;
        case AntiAliasing::Msaa8:
            return 8;
        case AntiAliasing::Msaa16:
            return 16;
        default:
            return 1;
    }
}

// The method itself when its samples are within the driver's limit, else the multisampling method with
// the most samples that fits (no anti-aliasing when none does).
inline AntiAliasing SupportedMethod(AntiAliasing method, int maxSamples)
{
    if (SampleCount(method) <= maxSamples) {
        return method;
    }
    for (AntiAliasing fallback : {AntiAliasing::Msaa8, AntiAliasing::Msaa4, AntiAliasing::Msaa2}) {
        if (SampleCount(fallback) <= maxSamples) {
            return fallback;
        }
    }
    return AntiAliasing::None;
}

}  // namespace nevo::draw::internal
