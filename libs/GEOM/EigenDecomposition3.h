#pragma once
// Eigenvalues and eigenvectors of a symmetric 3x3 matrix (Householder tridiagonalisation followed by
// implicit QL iteration); the principal-component fitting uses it for covariance matrices.

#include "geom_export.h"

namespace geom {

// Eigenvector k is column k of V (V[0][k], V[1][k], V[2][k]) and belongs to d[k]; the eigenvalues come
// in ascending order. A matrix with a non-finite entry gives not-a-number in every output.
GEOM_EXPORT void EigenDecomposition3(const double A[3][3], double V[3][3], double d[3]);

} // namespace geom
