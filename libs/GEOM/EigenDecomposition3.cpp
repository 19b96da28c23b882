/*
 * Finds the eigenvalues and eigenvectors of a real symmetric 3 x 3 matrix. The matrix is copied
 * into V, reduced there to tridiagonal form by reflections, and then made diagonal by shifted QL
 * rotations. Both steps work in place and share V, d and e: d and e carry the two diagonals from
 * the first step to the second, while V collects the transformations and ends with the
 * eigenvectors in its columns. Input that is not finite skips both steps and yields not-a-number
 * in every output.
 */
#include "GEOM/EigenDecomposition3.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace geom {

namespace {

constexpr int N = 3;

double Hypot(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

// Householder reduction of the symmetric V to tridiagonal form: d gets the diagonal, e the sub-diagonal
// (in e[1..N-1]) and V the accumulated orthogonal transformation.
void Tridiagonalize(double V[N][N], double d[N], double e[N])
{
    // d holds the row being reduced, starting with the last. Only the diagonal and the entries
    // below it are read from the input; the upper part of V is overwritten as storage.
    for (int j = 0; j < N; ++j) {
        d[j] = V[N - 1][j];
    }

    for (int i = N - 1; i > 0; --i) {
        double scale = 0.0;
        double h = 0.0;
        for (int k = 0; k < i; ++k) {
            scale += std::abs(d[k]);
        }
        // The row is already zero left of the diagonal, so no reflection is needed and dividing by
        // scale would fail. h stays 0, which tells the accumulation below to skip this step.
        if (scale == 0.0) {
            e[i] = d[i - 1];
            for (int j = 0; j < i; ++j) {
                d[j] = V[i - 1][j];
                V[i][j] = 0.0;
                V[j][i] = 0.0;
            }
        } else {
            // Householder vector.
            for (int k = 0; k < i; ++k) {
                // Scaling keeps the squares in a moderate range; e[i] gets the factor back below.
                d[k] /= scale;
                h += d[k] * d[k];
            }
            double f = d[i - 1];
            double g = std::sqrt(h);
            // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits. For
            // the row 3, 4: scale is 7, f is 4/7, g is -5/7, e[i] becomes -5 and h becomes 45/49,
            // half the squared length of the vector.
            if (f > 0) {
                g = -g;
            }
            e[i] = scale * g;
            h = h - f * g;
            d[i - 1] = f - g;
            for (int j = 0; j < i; ++j) {
                e[j] = 0.0;
            }

            // Apply the similarity transformation to the remaining columns.
            for (int j = 0; j < i; ++j) {
                f = d[j];
                V[j][i] = f;
                // Builds the product of the matrix and the vector in e from the lower triangle
                // alone: each V[k][j] serves once for its own place and once for its mirror image.
                g = e[j] + V[j][j] * f;
                for (int k = j + 1; k <= i - 1; ++k) {
                    g += V[k][j] * d[k];
                    e[k] += V[k][j] * f;
                }
                e[j] = g;
            }
            f = 0.0;
            for (int j = 0; j < i; ++j) {
                e[j] /= h;
                f += e[j] * d[j];
            }
            const double hh = f / (h + h);
            for (int j = 0; j < i; ++j) {
                e[j] -= hh * d[j];
            }
            for (int j = 0; j < i; ++j) {
                f = d[j];
                g = e[j];
                for (int k = j; k <= i - 1; ++k) {
                    // Updates the lower triangle only, which is all that the next pass reads.
                    V[k][j] -= (f * e[k] + g * d[k]);
                }
                d[j] = V[i - 1][j];
                V[i][j] = 0.0;
            }
        }
        // Kept for the accumulation, which needs h to rebuild the reflection and takes 0 as none.
        d[i] = h;
    }

    // Accumulate the transformations.
    for (int i = 0; i < N - 1; ++i) {
        // The diagonal entry is parked in the last row, because its place is needed for the
        // identity that grows here; the final loop moves it to d.
        V[N - 1][i] = V[i][i];
        V[i][i] = 1.0;
        const double h = d[i + 1];
        if (h != 0.0) {
            for (int k = 0; k <= i; ++k) {
                d[k] = V[k][i + 1] / h;
            }
            for (int j = 0; j <= i; ++j) {
                double g = 0.0;
                for (int k = 0; k <= i; ++k) {
                    g += V[k][i + 1] * V[k][j];
                }
                for (int k = 0; k <= i; ++k) {
                    V[k][j] -= g * d[k];
                }
            }
        }
        for (int k = 0; k <= i; ++k) {
            V[k][i + 1] = 0.0;
        }
    }
    for (int j = 0; j < N; ++j) {
        d[j] = V[N - 1][j];
        V[N - 1][j] = 0.0;
    }
    V[N - 1][N - 1] = 1.0;
    e[0] = 0.0;
}

// Implicit QL iteration on the tridiagonal (d, e), accumulating into V.
void DiagonalizeTridiagonal(double V[N][N], double d[N], double e[N])
{
    for (int i = 1; i < N; ++i) {
        // Shifts the sub-diagonal so that e[i] now links d[i] and d[i + 1].
        e[i - 1] = e[i];
    }
    e[N - 1] = 0.0;

    // f sums the shifts taken off the diagonal, to be added back to each finished eigenvalue. tst1
    // is the largest size met so far, which makes the test for a negligible e relative to the
    // matrix.
    double f = 0.0;
    double tst1 = 0.0;
    const double eps = std::pow(2.0, -52.0);
    for (int l = 0; l < N; ++l) {
        // Find a small sub-diagonal element; e[N - 1] is zero, so the search ends there at the latest.
        tst1 = std::max(tst1, std::abs(d[l]) + std::abs(e[l]));
        int m = l;
        while (m < N - 1) {
            if (std::abs(e[m]) <= eps * tst1) {
                break;
            }
            ++m;
        }

        // If m == l, d[l] is already an eigenvalue; otherwise iterate.
        if (m > l) {
            do {
                // Implicit shift.
                double g = d[l];
                // e[l] cannot be zero here, since m > l means it exceeded the threshold. r then
                // takes the sign of p, so p + r is at least 1 in magnitude and can be divided by.
                double p = (d[l + 1] - g) / (2.0 * e[l]);
                double r = Hypot(p, 1.0);
                if (p < 0) {
                    r = -r;
                }
                d[l] = e[l] / (p + r);
                d[l + 1] = e[l] * (p + r);
                const double dl1 = d[l + 1];
                double h = g - d[l];
                for (int i = l + 2; i < N; ++i) {
                    d[i] -= h;
                }
                f = f + h;

                // Implicit QL transformation.
                p = d[m];
                double c = 1.0;
                double c2 = c;
                double c3 = c;
                const double el1 = e[l + 1];
                double s = 0.0;
                double s2 = 0.0;
                for (int i = m - 1; i >= l; --i) {
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e[i];
                    h = c * p;
                    r = Hypot(p, e[i]);
                    e[i + 1] = s * r;
                    s = e[i] / r;
                    c = p / r;
                    p = c * d[i] - s * g;
                    d[i + 1] = h + s * (c * g + s * d[i]);

                    // Accumulate the transformation.
                    for (int k = 0; k < N; ++k) {
                        // Applies the same rotation to two columns of V, which keeps the columns
                        // orthonormal.
                        h = V[k][i + 1];
                        V[k][i + 1] = s * V[k][i] + c * h;
                        V[k][i] = c * V[k][i] - s * h;
                    }
                }
                p = -s * s2 * c3 * el1 * e[l] / dl1;
                e[l] = s * p;
                d[l] = c * p;
                // A not-a-number ends the loop since the comparison is false.
            } while (std::abs(e[l]) > eps * tst1);
        }
        d[l] = d[l] + f;
        e[l] = 0.0;
    }

    // Sort the eigenvalues ascending, with their vectors.
    for (int i = 0; i < N - 1; ++i) {
        // Columns must move together with their values. For the diagonal matrix 3, 1, 2 the swaps
        // give 1, 3, 2 and then 1, 2, 3, and the columns end as the second, third and first unit
        // vectors.
        int k = i;
        double p = d[i];
        for (int j = i + 1; j < N; ++j) {
            if (d[j] < p) {
                k = j;
                p = d[j];
            }
        }
        if (k != i) {
            d[k] = d[i];
            d[i] = p;
            for (int j = 0; j < N; ++j) {
                std::swap(V[j][i], V[j][k]);
            }
        }
    }
}

} // namespace

// A must be symmetric. On return d is ascending and column i of V is the unit eigenvector for
// d[i]; its sign is not fixed.
void EigenDecomposition3(const double A[3][3], double V[3][3], double d[3])
{
    bool finite = true;
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            V[i][j] = A[i][j];
            finite = finite && std::isfinite(A[i][j]);
        }
    }
    // The iteration is only meaningful for finite input; say so in every output instead of iterating.
    if (!finite) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (int i = 0; i < N; ++i) {
            d[i] = nan;
            for (int j = 0; j < N; ++j) {
                V[i][j] = nan;
            }
        }
        return;
    }
    // Scratch for the sub-diagonal, filled by the first call and used up by the second, so their
    // order is fixed.
    double e[N];
    Tridiagonalize(V, d, e);
    DiagonalizeTridiagonal(V, d, e);
}

} // namespace geom
