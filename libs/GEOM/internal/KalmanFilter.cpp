/*
 * Runs a linear Kalman filter whose estimate and covariance carry over from step to step.
 * Construction only stores the model; an Init call must follow before Update accepts measurements.
 * Each update predicts with the transition matrix, then corrects by the gain times the measurement
 * error.
 */
#include "GEOM/internal/KalmanFilter.h"

#include "Utils/Log.h"

namespace geom {

KalmanFilter::KalmanFilter() = default;

KalmanFilter::KalmanFilter(double dt, const Eigen::MatrixXd& A, const Eigen::MatrixXd& C, const Eigen::MatrixXd& Q,
                           const Eigen::MatrixXd& R, const Eigen::MatrixXd& P)
    : A_(A), C_(C), Q_(Q), R_(R), P0_(P), m_(static_cast<int>(C.rows())), n_(static_cast<int>(A.rows())), dt_(dt),
      I_(Eigen::MatrixXd::Identity(A.rows(), A.rows())), estimate_(Eigen::VectorXd::Zero(A.rows())),
      next_estimate_(Eigen::VectorXd::Zero(A.rows()))
{
}

void KalmanFilter::Init()
{
    estimate_.setZero(n_);
    // Update overwrites P_, so restarting a track needs the kept initial covariance.
    P_ = P0_;
    start_time_ = 0.0;
    time_ = 0.0;
    initialised_ = true;
}

void KalmanFilter::Init(double t0, const Eigen::VectorXd& x0)
{
    if (x0.size() != n_) {
        ulog::Fail("Kalman filter initial state has the wrong size.", "KalmanFilter::Init");
        return;
    }
    estimate_ = x0;
    P_ = P0_;
    start_time_ = t0;
    time_ = t0;
    initialised_ = true;
}

bool KalmanFilter::Update(const Eigen::VectorXd& y)
{
    if (!initialised_) {
        ulog::Fail("Kalman filter is not initialized.", "KalmanFilter::Update");
        return false;
    }
    if (y.size() != m_) {
        ulog::Fail("Kalman filter measurement has the wrong size.", "KalmanFilter::Update");
        return false;
    }
    next_estimate_ = A_ * estimate_;
    P_ = A_ * P_ * A_.transpose() + Q_;
    // In one dimension with A = C = 1, P = 1, Q = 1 and R = 2, the predicted P is 2 and the gain 2
    // / (2 + 2) = 0.5.
    K_ = P_ * C_.transpose() * (C_ * P_ * C_.transpose() + R_).partialPivLu().inverse();
    next_estimate_ += K_ * (y - C_ * next_estimate_);
    P_ = (I_ - K_ * C_) * P_;
    estimate_ = next_estimate_;
    time_ += dt_;
    return true;
}

bool KalmanFilter::Update(const Eigen::VectorXd& y, double dt, const Eigen::MatrixXd& A)
{
    if (A.rows() != n_ || A.cols() != n_) {
        ulog::Fail("Kalman filter transition has the wrong size.", "KalmanFilter::Update");
        return false;
    }
    // The new transition and time step stay in force for later one-argument updates.
    A_ = A;
    dt_ = dt;
    return Update(y);
}

} // namespace geom
