#include "GEOM/KalmanFilterObject.h"

#include <array>

#include "GEOM/internal/KalmanFilter.h"
#include "Utils/Log.h"

namespace geom {

struct KalmanFilterObject::Impl {
    int n = 0;
    int m = 0;
    double dt = 1.0 / 30;
    // One filter per coordinate x, y, z.
    std::array<KalmanFilter, 3> filter;
    Eigen::MatrixXd A, C, Q, R, P;
};

KalmanFilterObject::KalmanFilterObject() : impl_(std::make_unique<Impl>()) {}

KalmanFilterObject::KalmanFilterObject(int size) : KalmanFilterObject()
{
    SetSize(size);
}

KalmanFilterObject::~KalmanFilterObject() = default;

void KalmanFilterObject::SetSize(int size)
{
    if (size < 1) {
        ulog::Fail("Kalman filter needs at least one point per measurement.", "KalmanFilterObject::SetSize");
        return;
    }
    Impl& d = *impl_;
    d.n = 3;
    d.m = size;
    const double dt = d.dt;

    d.A.resize(d.n, d.n);
    d.A << 1, dt, 0, 0, 1, dt, 0, 0, 1;

    // Row j measures the position of window point j, which lies tau = (m - 1 - j) steps before the
    // current one: x(t - tau) = x - v tau + a tau^2 / 2. For a window of one this is the row 1, 0, 0.
    d.C.resize(d.m, d.n);
    for (int j = 0; j < d.m; ++j) {
        const double tau = (d.m - 1 - j) * dt;
        d.C(j, 0) = 1.0;
        d.C(j, 1) = -tau;
        d.C(j, 2) = 0.5 * tau * tau;
    }

    d.Q.resize(d.n, d.n);
    d.Q << 0.05, 0.05, 0, 0.05, 0.05, 0, 0, 0, 0;

    // Every point enters m consecutive windows, so each use carries 1/m of its weight.
    d.R = Eigen::MatrixXd::Identity(d.m, d.m) * (5.0 * d.m);

    d.P.resize(d.n, d.n);
    d.P << 0.1, 0.1, 0.1, 0.1, 10000, 10, 0.1, 10, 100;

    for (KalmanFilter& filter : d.filter) {
        filter = KalmanFilter(dt, d.A, d.C, d.Q, d.R, d.P);
    }
}

void KalmanFilterObject::InitKalmanFilter(glm::vec3* points)
{
    Impl& d = *impl_;
    if (d.n == 0 || points == nullptr) {
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        Eigen::VectorXd x0 = Eigen::VectorXd::Zero(d.n);
        x0(0) = points[d.m - 1][axis];
        d.filter[static_cast<size_t>(axis)].Init(d.dt, x0);
    }
}

glm::vec3 KalmanFilterObject::NextKalmanFilter(glm::vec3* points)
{
    Impl& d = *impl_;
    glm::vec3 result(0.0f);
    if (d.n == 0 || points == nullptr) {
        return result;
    }
    for (int axis = 0; axis < 3; ++axis) {
        Eigen::VectorXd y(d.m);
        for (int j = 0; j < d.m; ++j) {
            y(j) = points[j][axis];
        }
        KalmanFilter& filter = d.filter[static_cast<size_t>(axis)];
        // The three filters share their state of initialisation: report a missing one once per step.
        if (!filter.Update(y)) {
            break;
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        result[axis] = static_cast<float>(d.filter[static_cast<size_t>(axis)].GetState()(0));
    }
    return result;
}

std::vector<glm::vec3> KalmanFilterObject::ApplyKalmanFilter(const std::vector<glm::vec3>& points)
{
    const size_t m = static_cast<size_t>(impl_->m);
    if (impl_->n == 0 || points.size() < m) {
        return points;
    }
    std::vector<glm::vec3> window(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(m));
    std::vector<glm::vec3> result = window;
    result.reserve(points.size());
    InitKalmanFilter(window.data());
    for (size_t k = m; k < points.size(); ++k) {
        std::copy(points.begin() + static_cast<std::ptrdiff_t>(k + 1 - m), points.begin() + static_cast<std::ptrdiff_t>(k + 1),
                  window.begin());
        result.push_back(NextKalmanFilter(window.data()));
    }
    return result;
}

} // namespace geom
