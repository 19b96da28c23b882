/*
 * Checks a Kalman filter at two levels: geom::KalmanFilter, driven with explicit matrices, and
 * geom::KalmanFilterObject, which filters glm::vec3 points over a window of a given size. The
 * low-level tests use one constant-acceleration model and work out the expected gain, state and
 * covariance again from the same matrices. The fixture captures log output, so refused calls are
 * checked by their log lines as well as by their results. Captured lines pile up within a test,
 * which makes the expected counts running totals.
 */
#include "GEOM/KalmanFilterObject.h"
#include "GEOM/internal/KalmanFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Utils/Log.h"
#include "Utils/tests/LogTestSupport.h"

namespace {

using Line = utils::testing::LoggedMessage;

class KalmanTest : public utils::testing::LogCaptureTest {
protected:
    // Message, caller and type must match together; LineCount, by contrast, counts whatever was
    // logged.
    size_t CountNotInitialised()
    {
        size_t count = 0;
        for (const Line& line : Logs()) {
            if (line.message == "Kalman filter is not initialized." && line.caller == "KalmanFilter::Update" &&
                line.type == ulog::Type::Error) {
                ++count;
            }
        }
        return count;
    }
    size_t LineCount() { return Logs().size(); }
};

constexpr double DT = 1.0 / 30;

// The single-coordinate constant-acceleration model with one measured position.
geom::KalmanFilter MakeModelFilter()
{
    Eigen::MatrixXd A(3, 3), C(1, 3), Q(3, 3), R(1, 1), P(3, 3);
    // The state is position, velocity, acceleration: one step adds DT times velocity to the
    // position and DT times acceleration to the velocity.
    A << 1, DT, 0, 0, 1, DT, 0, 0, 1;
    C << 1, 0, 0;
    Q << 0.05, 0.05, 0, 0.05, 0.05, 0, 0, 0, 0;
    R << 5;
    // A variance of 10000 for the velocity against 0.1 for the position says that the starting
    // speed is practically unknown, so the first measurements settle it.
    P << 0.1, 0.1, 0.1, 0.1, 10000, 10, 0.1, 10, 100;
    return geom::KalmanFilter(DT, A, C, Q, R, P);
}

TEST_F(KalmanTest, FilterRefusesUpdatesBeforeInit)
{
    geom::KalmanFilter filter = MakeModelFilter();
    Eigen::VectorXd y(1);
    y << 2.0;
    EXPECT_FALSE(filter.Update(y));
    EXPECT_FALSE(filter.Update(y));
    EXPECT_EQ(2u, CountNotInitialised());
    EXPECT_EQ(0.0, filter.GetTime());
    EXPECT_EQ(Eigen::VectorXd::Zero(3), filter.GetState());

    // A filter built without matrices gives the same refusal, which brings the running total to
    // three.
    geom::KalmanFilter empty;
    EXPECT_FALSE(empty.Update(y));
    EXPECT_EQ(3u, CountNotInitialised());
}

TEST_F(KalmanTest, FilterTimeGainAndState)
{
    geom::KalmanFilter filter = MakeModelFilter();
    Eigen::VectorXd x0(3);
    x0 << 1.0, 0.0, 0.0;
    filter.Init(DT, x0);
    EXPECT_TRUE(filter.IsInitialised());
    EXPECT_DOUBLE_EQ(DT, filter.GetStartTime());
    EXPECT_DOUBLE_EQ(DT, filter.GetTime());

    Eigen::VectorXd y(1);
    y << 2.0;
    ASSERT_TRUE(filter.Update(y));
    // Init put the clock at DT, and a successful update adds one step of DT.
    EXPECT_DOUBLE_EQ(2 * DT, filter.GetTime());

    // K = P- C^T / (C P- C^T + 5) with P- = A P0 A^T + Q.
    Eigen::MatrixXd A(3, 3), Q(3, 3), P0(3, 3);
    A << 1, DT, 0, 0, 1, DT, 0, 0, 1;
    Q << 0.05, 0.05, 0, 0.05, 0.05, 0, 0, 0, 0;
    P0 << 0.1, 0.1, 0.1, 0.1, 10000, 10, 0.1, 10, 100;
    const Eigen::MatrixXd predicted = A * P0 * A.transpose() + Q;
    // C picks the position, so P- C^T is column 0 of the prediction and C P- C^T its top left
    // element. That element is about 11.268 here, so the position gain is 11.268 / 16.268 = 0.693
    // and the position moves from 1 to about 1.693, towards the measured 2.
    const Eigen::VectorXd gain = predicted.col(0) / (predicted(0, 0) + 5.0);
    ASSERT_EQ(3, filter.GetGain().rows());
    ASSERT_EQ(1, filter.GetGain().cols());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(gain(i), filter.GetGain()(i, 0), 1e-12);
    }
    const Eigen::VectorXd expected_state = A * x0 + gain * (2.0 - (A * x0)(0));
    EXPECT_TRUE(filter.GetState().isApprox(expected_state, 1e-12));
    const Eigen::MatrixXd expected_p = (Eigen::MatrixXd::Identity(3, 3) - gain * Eigen::RowVector3d(1, 0, 0)) * predicted;
    EXPECT_TRUE(filter.GetCovariance().isApprox(expected_p, 1e-12));

    // A new step and transition replace the old ones.
    Eigen::MatrixXd A2 = Eigen::MatrixXd::Identity(3, 3);
    ASSERT_TRUE(filter.Update(y, 0.5, A2));
    EXPECT_DOUBLE_EQ(2 * DT + 0.5, filter.GetTime());

    filter.Init();
    EXPECT_EQ(0.0, filter.GetTime());
    EXPECT_EQ(Eigen::VectorXd::Zero(3), filter.GetState());
    EXPECT_EQ(0u, LineCount());

    // Wrong sizes are refused, not handed to the matrix arithmetic.
    Eigen::VectorXd too_long(2);
    too_long << 1.0, 2.0;
    EXPECT_FALSE(filter.Update(too_long));
    EXPECT_FALSE(filter.Update(y, DT, Eigen::MatrixXd::Identity(2, 2)));
    // A refused update must leave the clock where it was.
    EXPECT_EQ(0.0, filter.GetTime());
    EXPECT_EQ(2u, LineCount());
}

TEST_F(KalmanTest, FrontLogsOncePerStepWhileNotInitialised)
{
    geom::KalmanFilterObject front(1);
    glm::vec3 point(1, 2, 3);
    // Before InitKalmanFilter a step yields the zero vector and one log line, not one for each of
    // the three coordinates.
    EXPECT_EQ(glm::vec3(0.0f), front.NextKalmanFilter(&point));
    front.NextKalmanFilter(&point);
    EXPECT_EQ(2u, CountNotInitialised());

    front.InitKalmanFilter(&point);
    const glm::vec3 filtered = front.NextKalmanFilter(&point);
    EXPECT_EQ(2u, CountNotInitialised());
    // The measurement equals the starting point, so there is nothing to correct and the point
    // comes back up to rounding.
    EXPECT_NEAR(1.0f, filtered.x, 1e-4f);
    EXPECT_NEAR(2.0f, filtered.y, 1e-4f);
    EXPECT_NEAR(3.0f, filtered.z, 1e-4f);

    // A new size drops the initialisation.
    front.SetSize(1);
    // The size was 1 before as well, so setting it again is enough to require a new
    // InitKalmanFilter.
    front.NextKalmanFilter(&point);
    EXPECT_EQ(3u, CountNotInitialised());
}

TEST_F(KalmanTest, NoisyStraightTrackIsSmoothed)
{
    const glm::dvec3 start(10.0, -4.0, 2.0);
    const glm::dvec3 velocity(3.0, -1.0, 0.5); // per second
    const size_t count = 900;
    // The fixed seed repeats the same noise in each run. Standard libraries may still turn it into
    // different normal values, hence the bounds below instead of exact results.
    std::mt19937 random(1234u);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<glm::vec3> truth, track;
    for (size_t k = 0; k < count; ++k) {
        const glm::dvec3 p = start + velocity * (static_cast<double>(k) * DT);
        truth.emplace_back(p);
        track.emplace_back(p + glm::dvec3(noise(random), noise(random), noise(random)));
    }

    for (int size : {1, 2, 4}) {
        geom::KalmanFilterObject front(size);
        const std::vector<glm::vec3> filtered = front.ApplyKalmanFilter(track);
        ASSERT_EQ(track.size(), filtered.size()) << size;
        // The first points fill the window and come back unchanged, so exact equality holds for
        // them.
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(track[static_cast<size_t>(i)], filtered[static_cast<size_t>(i)]) << size;
        }
        // After the first seconds the filtered track lies far closer to the truth than the measurements.
        double raw_error = 0.0;
        double filtered_error = 0.0;
        // Skips 150 steps, which is 5 seconds at 30 steps per second.
        for (size_t k = 150; k < count; ++k) {
            const glm::dvec3 raw(track[k] - truth[k]);
            raw_error += glm::dot(raw, raw);
            const glm::dvec3 off(filtered[k] - truth[k]);
            filtered_error += glm::dot(off, off);
        }
        // The sums hold squared distances, so a quarter means less than half the root mean square
        // error.
        EXPECT_LT(filtered_error, 0.25 * raw_error) << "window " << size;
        // It follows the motion instead of lagging behind: the mean error along the track is small.
        double along = 0.0;
        for (size_t k = 150; k < count; ++k) {
            // The projection keeps its sign, so noise averages out while a constant lag stays
            // negative. The speed is about 3.2 per second or 0.107 per step, so the limit of 0.2
            // allows a lag of nearly two steps.
            along += glm::dot(glm::dvec3(filtered[k] - truth[k]), glm::normalize(velocity));
        }
        EXPECT_LT(std::abs(along / static_cast<double>(count - 150)), 0.2) << "window " << size;
    }
    EXPECT_EQ(0u, LineCount());
}

TEST_F(KalmanTest, FrontWithoutModelOrShortTrackChangesNothing)
{
    struct Case {
        const char* name;
        int size; // 0: default constructed
        std::vector<glm::vec3> points;
    };
    const Case cases[] = {
        {"no model", 0, {{1, 2, 3}, {4, 5, 6}}},
        {"empty track", 1, {}},
        {"shorter than the window", 3, {{1, 2, 3}, {4, 5, 6}}},
        {"exactly the window", 2, {{1, 2, 3}, {4, 5, 6}}},
    };
    for (const Case& c : cases) {
        geom::KalmanFilterObject front;
        if (c.size > 0) {
            front.SetSize(c.size);
        }
        EXPECT_EQ(c.points, front.ApplyKalmanFilter(c.points)) << c.name;
    }
    geom::KalmanFilterObject front;
    glm::vec3 point(1, 2, 3);
    // Without a size there is no model: both calls pass silently and the step returns the zero
    // vector.
    front.InitKalmanFilter(&point);
    EXPECT_EQ(glm::vec3(0.0f), front.NextKalmanFilter(&point));
    EXPECT_EQ(0u, LineCount());

    // The constructor reports a size of 0 through SetSize and leaves an object that passes tracks
    // through unchanged.
    geom::KalmanFilterObject invalid(0);
    ASSERT_EQ(1u, LineCount());
    EXPECT_EQ("KalmanFilterObject::SetSize", Logs()[0].caller);
    EXPECT_EQ(std::vector<glm::vec3>{point}, invalid.ApplyKalmanFilter({point}));
}

} // namespace
