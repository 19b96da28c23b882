#pragma once
// Small geometric value types (boxes, lines, rays, planes, triangles, capsules, spheres, rectangles),
// axis helpers and direction tables shared by the data objects, the renderers and the framework.

#include <glm/glm.hpp>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace utils {

// The six ASCII whitespace characters, for trimming and tokenising text.
const std::string WHITESPACE = " \t\n\r\f\v";

} // namespace utils

namespace geom {

enum Axis : int { X = 0, Y = 1, Z = 2 };

// Throws std::invalid_argument for a value other than X, Y or Z.
inline glm::vec3 AxisToVector(Axis axis)
{
    switch (axis) {
    case X:
        return {1.0f, 0.0f, 0.0f};
    case Y:
        return {0.0f, 1.0f, 0.0f};
    case Z:
        return {0.0f, 0.0f, 1.0f};
    }
    throw std::invalid_argument("Undefined axis symbol.");
}

inline glm::vec4 AxisToVector4(Axis axis)
{
    return glm::vec4(AxisToVector(axis), 0.0f);
}

// Axis-aligned box. The default box is empty (min above max) so that extending it by one point gives
// the box of that point alone.
template <glm::length_t N, typename T>
struct TAabb {
    using Vec = glm::vec<N, T, glm::defaultp>;

    Vec min{std::numeric_limits<T>::max()};
    Vec max{std::numeric_limits<T>::lowest()};

    TAabb() = default;
    // The corners may come in any order.
    TAabb(const Vec& p, const Vec& q) : min(glm::min(p, q)), max(glm::max(p, q)) {}

    void Extend(const Vec& p)
    {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }

    // Bounds included; always false for an empty box.
    bool Contains(const Vec& p) const
    {
        for (glm::length_t i = 0; i < N; ++i) {
            if (p[i] < min[i] || p[i] > max[i]) {
                return false;
            }
        }
        return true;
    }

    // Negative for an empty box.
    Vec GetSize() const { return max - min; }
    Vec GetCenter() const { return min + (max - min) / static_cast<T>(2); }
};

// Line through `point`; the constructor normalises `direction` (a zero direction becomes non-finite).
template <glm::length_t N>
struct Line {
    using Vec = glm::vec<N, float, glm::defaultp>;

    Vec point{};
    Vec direction{};

    Line() = default;
    Line(const Vec& point_, const Vec& direction_) : point(point_), direction(glm::normalize(direction_)) {}
};

// Picking ray; users treat `direction` as unit length.
template <glm::length_t N>
struct Ray {
    using Vec = glm::vec<N, float, glm::defaultp>;

    Vec origin{};
    Vec direction{};
};

struct LineSegment3 {
    glm::vec3 a{};
    glm::vec3 b{};

    LineSegment3() = default;
    LineSegment3(const glm::vec3& a_, const glm::vec3& b_) : a(a_), b(b_) {}

    glm::vec3 GetVector() const { return b - a; }
    float GetLength() const { return glm::distance(a, b); }
};

struct LineSegment2 {
    glm::vec2 a{};
    glm::vec2 b{};
};

// The points p with dot(normal, p) == d. The field order (d first) is part of the type.
struct Plane {
    float d = 0.0f;
    glm::vec3 normal{0.0f, 0.0f, 1.0f};

    Plane() = default;
    Plane(const glm::vec3& point, const glm::vec3& normal_)
        : d(glm::dot(glm::normalize(normal_), point)), normal(glm::normalize(normal_))
    {
    }
};

// The points of the plane through `origin` spanned by `u` and `v` with dot(p - origin, v) >= 0; `u` runs
// along the boundary.
struct HalfPlane {
    glm::vec3 origin{};
    glm::vec3 u{};
    glm::vec3 v{};
};

struct Triangle3 {
    glm::vec3 vertices[3]{};

    // Throws std::invalid_argument for an index of 3 or more.
    glm::vec3& operator[](unsigned int i)
    {
        CheckIndex(i);
        return vertices[i];
    }
    const glm::vec3& operator[](unsigned int i) const
    {
        CheckIndex(i);
        return vertices[i];
    }

    glm::vec3 GetCentroid() const { return (vertices[0] + vertices[1] + vertices[2]) / 3.0f; }
    // Normal of the counter-clockwise order V0, V1, V2.
    glm::vec3 GetNormal() const
    {
        return glm::normalize(glm::cross(vertices[1] - vertices[0], vertices[2] - vertices[0]));
    }

private:
    static void CheckIndex(unsigned int i)
    {
        if (i >= 3) {
            throw std::invalid_argument("Triangle index out of range.");
        }
    }
};

// Segment a..b swept by a sphere of `radius`; a and b are laid out as a LineSegment3.
struct Capsule {
    glm::vec3 a{};
    glm::vec3 b{};
    float radius = 0.0f;
};

// Capsule whose radius runs linearly from `radius_a` at a to `radius_b` at b.
struct ConicalCapsule {
    glm::vec3 a{};
    glm::vec3 b{};
    float radius_a = 0.0f;
    float radius_b = 0.0f;

    ConicalCapsule() = default;
    ConicalCapsule(const glm::vec3& a_, float radius_a_, const glm::vec3& b_, float radius_b_)
        : a(a_), b(b_), radius_a(radius_a_), radius_b(radius_b_)
    {
    }
};

// Closest points of two capsule cores; `distance` is the gap, or the overlap depth when colliding.
struct CollisionResult {
    bool is_colliding = false;
    glm::vec3 point_a{0.0f};
    glm::vec3 point_b{0.0f};
    float t_a = 0.0f;
    float t_b = 0.0f;
    float distance = 0.0f;
};

template <glm::length_t N, typename T>
struct TSphere {
    glm::vec<N, T, glm::defaultp> center{};
    T radius{};
};

// Rectangle of two corners. The accessors (min_x, min_y, width, height, max_x, max_y, size) read and
// write `min` and `max` in place: `r.width() = 4` sets max.x = min.x + 4. Copies hold only the corners.
template <typename T>
struct TRect {
    using Vec = glm::vec<2, T, glm::defaultp>;

    Vec min{};
    Vec max{};

    // Read/write view of one derived quantity of the rectangle it was taken from.
    template <typename V, V (*Get)(const TRect&), void (*Set)(TRect&, const V&)>
    class Accessor {
    public:
        explicit Accessor(TRect& rect) : rect_(rect) {}
        Accessor(const Accessor&) = default;
        operator V() const { return Get(rect_); }
        Accessor& operator=(const V& value)
        {
            Set(rect_, value);
            return *this;
        }
        // Assigning one view to another copies the value, not the reference.
        Accessor& operator=(const Accessor& other) { return *this = static_cast<V>(other); }

    private:
        TRect& rect_;
    };

    TRect() = default;
    // The corners may come in any order; a viewport (x, y, w, h) is TRect(x, y, x + w, y + h).
    TRect(T x0, T y0, T x1, T y1) : min(std::min(x0, x1), std::min(y0, y1)), max(std::max(x0, x1), std::max(y0, y1))
    {
    }

private:
    static T GetMinX(const TRect& r) { return r.min.x; }
    static void SetMinX(TRect& r, const T& v) { r.min.x = v; }
    static T GetMinY(const TRect& r) { return r.min.y; }
    static void SetMinY(TRect& r, const T& v) { r.min.y = v; }
    static T GetWidth(const TRect& r) { return r.max.x - r.min.x; }
    static void SetWidth(TRect& r, const T& v) { r.max.x = r.min.x + v; }
    static T GetHeight(const TRect& r) { return r.max.y - r.min.y; }
    static void SetHeight(TRect& r, const T& v) { r.max.y = r.min.y + v; }
    static T GetMaxX(const TRect& r) { return r.max.x; }
    static void SetMaxX(TRect& r, const T& v) { r.max.x = v; }
    static T GetMaxY(const TRect& r) { return r.max.y; }
    static void SetMaxY(TRect& r, const T& v) { r.max.y = v; }
    static Vec GetSize(const TRect& r) { return r.max - r.min; }
    static void SetSize(TRect& r, const Vec& v) { r.max = r.min + v; }

public:
    Accessor<T, &TRect::GetMinX, &TRect::SetMinX> min_x() { return Accessor<T, &TRect::GetMinX, &TRect::SetMinX>(*this); }
    Accessor<T, &TRect::GetMinY, &TRect::SetMinY> min_y() { return Accessor<T, &TRect::GetMinY, &TRect::SetMinY>(*this); }
    Accessor<T, &TRect::GetWidth, &TRect::SetWidth> width() { return Accessor<T, &TRect::GetWidth, &TRect::SetWidth>(*this); }
    Accessor<T, &TRect::GetHeight, &TRect::SetHeight> height()
    {
        return Accessor<T, &TRect::GetHeight, &TRect::SetHeight>(*this);
    }
    Accessor<T, &TRect::GetMaxX, &TRect::SetMaxX> max_x() { return Accessor<T, &TRect::GetMaxX, &TRect::SetMaxX>(*this); }
    Accessor<T, &TRect::GetMaxY, &TRect::SetMaxY> max_y() { return Accessor<T, &TRect::GetMaxY, &TRect::SetMaxY>(*this); }
    Accessor<Vec, &TRect::GetSize, &TRect::SetSize> size() { return Accessor<Vec, &TRect::GetSize, &TRect::SetSize>(*this); }

    // Smaller edges inside, larger edges outside.
    bool Contains(const Vec& p) const { return min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y; }
    // Per-axis midpoint in T's arithmetic (integer corners truncate toward zero).
    Vec GetCenter() const { return (min + max) / T(2); }

    T min_x() const { return GetMinX(*this); }
    T min_y() const { return GetMinY(*this); }
    T width() const { return GetWidth(*this); }
    T height() const { return GetHeight(*this); }
    T max_x() const { return GetMaxX(*this); }
    T max_y() const { return GetMaxY(*this); }
    Vec size() const { return GetSize(*this); }
};

// Direction sets for sampling and neighbourhood searches; the vectors are not normalised.
const std::vector<glm::vec3> DIRECTIONS_13 = {
    {1, 0, 0}, {0, 1, 0},  {0, 0, 1},  {1, 1, 1},  {1, 1, -1}, {1, -1, 1}, {1, -1, -1},
    {0, 1, 1}, {0, 1, -1}, {1, 0, 1},  {1, 0, -1}, {1, 1, 0},  {1, -1, 0},
};
const std::vector<glm::vec3> DIRECTIONS_3 = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<glm::vec3> DIRECTIONS_4 = {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
const std::vector<glm::vec3> DIRECTIONS_7 = {
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1},
};

const glm::vec3 AXIS_X = AxisToVector(X);
const glm::vec3 AXIS_Y = AxisToVector(Y);
const glm::vec3 AXIS_Z = AxisToVector(Z);
const glm::vec4 AXIS_X4 = AxisToVector4(X);
const glm::vec4 AXIS_Y4 = AxisToVector4(Y);
const glm::vec4 AXIS_Z4 = AxisToVector4(Z);

} // namespace geom
