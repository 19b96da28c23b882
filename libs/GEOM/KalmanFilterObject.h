#pragma once
// Smooths a track of 3D points sampled at 30 steps per second with a constant-acceleration Kalman
// filter per coordinate; exported for hosts that filter tracked markers or joints.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "geom_export.h"

namespace geom {

// Each coordinate runs its own filter of position, velocity and acceleration. A measurement is a window
// of `size` consecutive points (oldest first, the newest being the current sample), so the default size
// of 1 measures the current point only.
class GEOM_EXPORT KalmanFilterObject {
public:
    // No model yet: call SetSize before filtering.
    KalmanFilterObject();
    explicit KalmanFilterObject(int size);
    ~KalmanFilterObject();

    KalmanFilterObject(const KalmanFilterObject&) = delete;
    KalmanFilterObject& operator=(const KalmanFilterObject&) = delete;

    // Builds the model for windows of `size` points (at least 1) and leaves the filter uninitialised.
    void SetSize(int size);
    // Starts the track at time 1/30 from `size` points; the newest one (the last) is the start position.
    void InitKalmanFilter(glm::vec3* points);
    // One step with the window of `size` points; returns the filtered position.
    glm::vec3 NextKalmanFilter(glm::vec3* points);
    // The first `size` points unchanged, then one filtered point per further input point. A track shorter
    // than the window, or a filter without a model, comes back unchanged.
    std::vector<glm::vec3> ApplyKalmanFilter(const std::vector<glm::vec3>& points);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace geom
