#pragma once
// Discrete linear Kalman filter (predict and correct on dynamically sized double matrices); the engine
// behind KalmanFilterObject, not exported.

#include <Eigen/Dense>

namespace geom {

class KalmanFilter {
public:
    // An empty filter that is not initialised.
    KalmanFilter();
    // A: state transition (n x n), C: measurement (m x n), Q: process noise (n x n), R: measurement noise
    // (m x m), P: initial estimate covariance (n x n).
    KalmanFilter(double dt, const Eigen::MatrixXd& A, const Eigen::MatrixXd& C, const Eigen::MatrixXd& Q,
                 const Eigen::MatrixXd& R, const Eigen::MatrixXd& P);

    // Zero estimate at time 0.
    void Init();
    // x0 must hold n entries; a vector of another size is refused with a logged error.
    void Init(double t0, const Eigen::VectorXd& x0);

    // One predict and correct step with the measurement y (m entries). False, with a logged error, when
    // the filter is not initialised or y has the wrong size; nothing changes then.
    bool Update(const Eigen::VectorXd& y);
    bool Update(const Eigen::VectorXd& y, double dt, const Eigen::MatrixXd& A);

    Eigen::VectorXd GetState() const { return estimate_; }
    double GetTime() const { return time_; }
    double GetStartTime() const { return start_time_; }
    bool IsInitialised() const { return initialised_; }
    const Eigen::MatrixXd& GetGain() const { return K_; }
    const Eigen::MatrixXd& GetCovariance() const { return P_; }

private:
    Eigen::MatrixXd A_, C_, Q_, R_, P_, K_, P0_;
    int m_ = 0;
    int n_ = 0;
    double start_time_ = 0.0;
    double time_ = 0.0;
    double dt_ = 0.0;
    bool initialised_ = false;
    Eigen::MatrixXd I_;
    Eigen::VectorXd estimate_;
    Eigen::VectorXd next_estimate_;
};

} // namespace geom
