/*
 * Fits planes and principal axes to point sets and converts points between space and a 2D plane
 * frame. There are two separate routes to a plane: a singular value decomposition of the centred
 * points in double, and an eigen decomposition of their covariance around a mean taken in float.
 * The second route feeds both the axis list and the 2D projection, which drops each point onto the
 * fitted plane and then reads its coordinates along two of the axes.
 */
#include "GEOM/PlaneFitting.h"

#include <Eigen/Dense>

#include "GEOM/EigenDecomposition3.h"
#include "GEOM/TMatrix.h"

namespace geom {

namespace {

// Divides by the point count, so callers must rule out an empty list first.
glm::vec3 GetMeanInFloat(const std::vector<glm::vec3>& points)
{
    glm::vec3 sum(0.0f);
    for (const glm::vec3& p : points) {
        sum += p;
    }
    return sum / static_cast<float>(points.size());
}

// The 2 x 3 matrix with rows u and v.
TMatrix<float> GetFrameMatrix(const glm::vec3& u, const glm::vec3& v)
{
    TMatrix<float> frame(2, 3);
    for (int c = 0; c < 3; ++c) {
        frame[0][c] = u[c];
        frame[1][c] = v[c];
    }
    return frame;
}

} // namespace

glm::vec3 GetCentroid(const std::vector<glm::vec3>& points)
{
    glm::dvec3 sum(0.0);
    for (const glm::vec3& p : points) {
        sum += glm::dvec3(p);
    }
    return glm::vec3(sum / static_cast<double>(points.size()));
}

Plane FitPlane(const std::vector<glm::vec3>& points)
{
    if (points.empty()) {
        return Plane();
    }
    const Eigen::Index n = static_cast<Eigen::Index>(points.size());
    Eigen::Matrix<double, 3, Eigen::Dynamic> coordinates(3, n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const glm::vec3& p = points[static_cast<size_t>(i)];
        coordinates.col(i) << p.x, p.y, p.z;
    }
    const Eigen::Vector3d centroid = coordinates.rowwise().mean();
    // The decomposition measures spread about the origin, so without this shift the position of
    // the cloud would distort the normal.
    coordinates.colwise() -= centroid;

    // Only U is needed: V would be n x n.
    const Eigen::JacobiSVD<Eigen::Matrix<double, 3, Eigen::Dynamic>, Eigen::ColPivHouseholderQRPreconditioner> svd(
        coordinates, Eigen::ComputeFullU);
    // Eigen sorts singular values in decreasing order, so column 2 of U belongs to the least
    // spread. The full 3 x 3 U has that column even for one or two points, where a thin U would be
    // narrower.
    const Eigen::Vector3d normal = svd.matrixU().col(2);
    return Plane(glm::vec3(glm::dvec3(centroid.x(), centroid.y(), centroid.z())),
                 glm::vec3(glm::dvec3(normal.x(), normal.y(), normal.z())));
}

void GetTangentPlanePCA(const std::vector<glm::vec3>& points, glm::vec3& normal, glm::vec3& first, glm::vec3& second,
                        glm::vec3& third)
{
    if (points.empty()) {
        return;
    }
    const int n = static_cast<int>(points.size());
    const glm::vec3 center = GetMeanInFloat(points);

    TMatrix<double> c1(3, n);
    TMatrix<double> c2(n, 3);
    for (int i = 0; i < n; ++i) {
        const glm::vec3 centred = points[static_cast<size_t>(i)] - center;
        for (int r = 0; r < 3; ++r) {
            c1[r][i] = static_cast<double>(centred[r]);
            c2[i][r] = static_cast<double>(centred[r]);
        }
    }
    // c2 is the transpose of c1, so the product is the 3 x 3 scatter matrix. Dividing it by n
    // below scales the eigenvalues but leaves the directions alone.
    const TMatrix<double> c = c1 * c2;
    double covariance[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            covariance[i][j] = c[i][j] / static_cast<double>(n);
        }
    }

    double vectors[3][3];
    double d[3];
    EigenDecomposition3(covariance, vectors, d);
    glm::vec3 ev[3];
    for (int k = 0; k < 3; ++k) {
        // Eigenvectors are the columns of the result, hence the fixed second index k.
        ev[k] = glm::vec3(glm::dvec3(vectors[0][k], vectors[1][k], vectors[2][k]));
    }

    // The eigenvalues arrive in ascending order. With d = 1, 2, 3 the else branch runs: first =
    // ev[1], second = ev[2] because 1 > 3 is false, and third = ev[0].
    if (d[0] > d[1]) {
        first = ev[0];
        second = d[1] > d[2] ? ev[1] : ev[2];
        third = d[1] > d[2] ? ev[2] : ev[1];
    } else {
        first = ev[1];
        second = d[0] > d[2] ? ev[0] : ev[2];
        third = d[0] > d[2] ? ev[2] : ev[0];
    }
    first = glm::normalize(first);
    second = glm::normalize(second);
    third = glm::normalize(third);
    normal = glm::normalize(glm::cross(first, second));
}

void CalculatePCA(const std::vector<glm::vec3>& points, std::vector<glm::vec3>& axes, glm::vec3& centroid)
{
    // Clearing first makes resize write zeros to all four entries; resize alone would keep old
    // values.
    axes.clear();
    axes.resize(4, glm::vec3(0.0f));
    if (points.empty()) {
        return;
    }
    centroid = GetMeanInFloat(points);
    glm::vec3 normal;
    GetTangentPlanePCA(points, normal, axes[0], axes[1], axes[2]);
}

void PlaneProjectionUsingPCA(const std::vector<glm::vec3>& points, std::vector<float>& coords,
                             std::vector<float>& axis1, std::vector<float>& axis2)
{
    if (points.empty()) {
        return;
    }
    glm::vec3 n, e1, e2, e3;
    GetTangentPlanePCA(points, n, e1, e2, e3);
    // Writing three entries into a shorter vector would run past its end.
    if (axis1.size() < 3) {
        axis1.resize(3);
    }
    if (axis2.size() < 3) {
        axis2.resize(3);
    }
    for (int i = 0; i < 3; ++i) {
        axis1[static_cast<size_t>(i)] = e1[i];
        axis2[static_cast<size_t>(i)] = e2[i];
    }
    coords.reserve(coords.size() + 2 * points.size());
    const glm::vec3& origin = points[0];
    for (const glm::vec3& p : points) {
        // The first point is the origin, so it maps to (0, 0). Here e1 is the axis of middle
        // spread and e2 that of largest spread, so x usually spans less than y.
        const glm::vec2 q = Space2Plane(ProjectPointIntoPlane(p, origin, n), origin, e1, e2);
        coords.push_back(q.x);
        coords.push_back(q.y);
    }
}

glm::vec3 ProjectPointIntoPlane(const glm::vec3& p, const glm::vec3& origin, const glm::vec3& normal)
{
    return p - normal * glm::dot(p - origin, normal);
}

glm::vec2 Space2Plane(const glm::vec3& p, const glm::vec3& origin, const glm::vec3& u, const glm::vec3& v)
{
    const glm::vec3 offset = p - origin;
    TMatrix<float> column(3, 1);
    for (int r = 0; r < 3; ++r) {
        column[r][0] = offset[r];
    }
    const TMatrix<float> q = GetFrameMatrix(u, v) * column;
    return {q[0][0], q[1][0]};
}

glm::vec3 Plane2Space(const glm::vec2& q, const glm::vec3& origin, const glm::vec3& u, const glm::vec3& v)
{
    TMatrix<float> row(1, 2);
    row[0][0] = q.x;
    row[0][1] = q.y;
    // A 1 x 2 row times the 2 x 3 frame gives q.x * u + q.y * v. With u = (1, 0, 0), v = (0, 1,
    // 0), q = (2, 3) and origin (0, 0, 1) the result is (2, 3, 1).
    const TMatrix<float> p = row * GetFrameMatrix(u, v);
    return origin + glm::vec3(p[0][0], p[0][1], p[0][2]);
}

float DeterminantInPlane(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c)
{
    // The unit vectors x, y, z in this order give 1, swapping two arguments flips the sign, and
    // linearly dependent vectors give 0 up to rounding.
    return a.x * b.y * c.z + a.z * b.x * c.y + a.y * b.z * c.x - a.z * b.y * c.x - a.x * b.z * c.y -
           a.y * b.x * c.z;
}

} // namespace geom
