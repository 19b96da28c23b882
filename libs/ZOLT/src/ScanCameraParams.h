#pragma once
// Pinhole intrinsics of a scan's camera with lens distortion and the view matrix its scan keeps current.
// Held by zolt::Scan; projections of points into the camera image use it.

#include <glm/glm.hpp>

#include "Utils/JsonRecords.h"
#include "zolt_export.h"

namespace zolt {

// Only fx, fy, cx and cy have a JSON form; distortion and view matrix are not written.
struct ZOLT_EXPORT ScanCameraParams : utils::IntrinsicParams {
    // Radial distortion coefficients of r^2, r^4 and r^6.
    float k1 = 0.0f;
    float k2 = 0.0f;
    float k3 = 0.0f;
    // Tangential distortion coefficients.
    float p1 = 0.0f;
    float p2 = 0.0f;
    // World to camera; the owning scan replaces it whenever its camera moves.
    glm::mat4 view_matrix{1.0f};
};

}  // namespace zolt
