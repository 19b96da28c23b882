/*
 * Checks the 3 x 3 symmetric eigen solver against a hand-solved matrix, Eigen's own solver, and
 * degenerate and non-finite input. The tests go through one helper that returns eigenvalues and
 * eigenvectors together. They expect ascending eigenvalues with matching eigenvectors in the
 * columns of V, and accept either sign of a vector.
 */
#include "GEOM/EigenDecomposition3.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <string>

namespace {

struct Decomposition {
    double V[3][3];
    double d[3];
};

Decomposition Decompose(const double (&A)[3][3])
{
    Decomposition result{};
    geom::EigenDecomposition3(A, result.V, result.d);
    return result;
}

TEST(EigenDecomposition3Test, DiagonalMatrix)
{
    const double A[3][3] = {{3, 0, 0}, {0, 1, 0}, {0, 0, 2}};
    const Decomposition r = Decompose(A);
    EXPECT_NEAR(1.0, r.d[0], 1e-12);
    EXPECT_NEAR(2.0, r.d[1], 1e-12);
    EXPECT_NEAR(3.0, r.d[2], 1e-12);
    // The ascending values 1, 2, 3 sit on the y, z and x axes of the input, so the columns must
    // come out in that order.
    const double expected[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}; // expected[k] = column k
    for (int k = 0; k < 3; ++k) {
        // The dot product of two unit vectors is 1 or -1 exactly when they lie on the same line.
        const double sign = r.V[0][k] * expected[k][0] + r.V[1][k] * expected[k][1] + r.V[2][k] * expected[k][2];
        EXPECT_NEAR(1.0, std::abs(sign), 1e-12) << k;
    }
}

// Eigenvalues against Eigen's solver, eigenvectors up to sign, and A v = d v with orthonormal columns.
TEST(EigenDecomposition3Test, SymmetricMatricesMatchReferenceSolver)
{
    struct Case {
        const char* name;
        double A[3][3];
    };
    const Case cases[] = {
        {"general", {{4, 1, -2}, {1, 2, 0}, {-2, 0, 3}}},
        {"covariance-like", {{33.3, 0.2, 0.01}, {0.2, 0.33, 0.0}, {0.01, 0.0, 1e-4}}},
        {"negative definite", {{-5, 2, 1}, {2, -6, 0.5}, {1, 0.5, -7}}},
        {"full coupling", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"tiny scale", {{1e-9, 2e-10, 0}, {2e-10, 3e-9, 1e-10}, {0, 1e-10, 2e-9}}},
        {"large scale", {{1e8, 3e7, -2e7}, {3e7, 5e7, 1e6}, {-2e7, 1e6, 2e7}}},
        {"tridiagonal already", {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}},
    };
    for (const Case& c : cases) {
        const Decomposition r = Decompose(c.A);
        Eigen::Matrix3d a;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                a(i, j) = c.A[i][j];
            }
        }
        const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> reference(a);
        // Tolerances scale with the Frobenius norm, since a fixed 1e-12 would be lax for the
        // entries near 1e-9 and too strict for those near 1e8.
        const double scale = a.norm();
        for (int k = 0; k < 3; ++k) {
            // Eigen also returns its eigenvalues in increasing order, so index k matches on both
            // sides.
            EXPECT_NEAR(reference.eigenvalues()(k), r.d[k], 1e-12 * scale) << c.name << " " << k;
            const Eigen::Vector3d v(r.V[0][k], r.V[1][k], r.V[2][k]);
            EXPECT_NEAR(1.0, v.norm(), 1e-12) << c.name;
            EXPECT_LT((a * v - r.d[k] * v).norm(), 1e-12 * scale) << c.name << " " << k;
            // Distinct eigenvalues fix the vector up to its sign.
            if (std::abs(reference.eigenvalues()(k) - reference.eigenvalues()((k + 1) % 3)) > 1e-6 * scale &&
                std::abs(reference.eigenvalues()(k) - reference.eigenvalues()((k + 2) % 3)) > 1e-6 * scale) {
                // The all-ones matrix has eigenvalues 0, 0, 3, so this comparison runs only for k
                // = 2; any basis of the plane belonging to 0 would be valid for the other two.
                EXPECT_NEAR(1.0, std::abs(v.dot(reference.eigenvectors().col(k))), 1e-9) << c.name << " " << k;
            }
        }
        EXPECT_LE(r.d[0], r.d[1]) << c.name;
        EXPECT_LE(r.d[1], r.d[2]) << c.name;
    }
}

TEST(EigenDecomposition3Test, RepeatedAndZeroEigenvalues)
{
    const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double zero[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // Pointers keep the full 3 x 3 array type, which the reference parameter of Decompose needs.
    for (const auto* A : {&identity, &zero}) {
        const Decomposition r = Decompose(*A);
        for (int k = 0; k < 3; ++k) {
            // Both inputs have one threefold eigenvalue equal to their first diagonal entry, 1 or
            // 0. The comparison is exact because these matrices are already diagonal.
            EXPECT_EQ((*A)[0][0], r.d[k]);
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(k == j ? 1.0 : 0.0, std::abs(r.V[j][k]));
            }
        }
    }
}

TEST(EigenDecomposition3Test, NonFiniteInputGivesNotANumber)
{
    const double nan = std::nan("");
    const double inf = INFINITY;
    const double with_nan[3][3] = {{1, 0, 0}, {0, nan, 0}, {0, 0, 1}};
    const double with_inf[3][3] = {{1, inf, 0}, {inf, 1, 0}, {0, 0, 1}};
    for (const auto* A : {&with_nan, &with_inf}) {
        const Decomposition r = Decompose(*A);
        for (int k = 0; k < 3; ++k) {
            // A NaN compares unequal even to itself, so an equality check could not pass here. One
            // bad entry must turn all three eigenvalues into NaN, even though the NaN matrix has
            // finite values elsewhere on its diagonal.
            EXPECT_TRUE(std::isnan(r.d[k]));
            EXPECT_TRUE(std::isnan(r.V[k][0]));
        }
    }
}

} // namespace
