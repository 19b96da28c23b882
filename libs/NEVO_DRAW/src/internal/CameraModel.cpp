// The camera model of the primitive database: a film camera with two reels, a lens with its hood, a
// viewfinder with its eyecup and a side knob, on a tripod head with three legs.

#include <cmath>

#include <glm/geometric.hpp>

#include "NEVO_DRAW/src/internal/PolyMesh.h"
#include "NEVO_DRAW/src/internal/ShapeData.h"

namespace nevo::draw::internal {

namespace {

const float PI = 3.14159265358979f;

// The model's extent once built; the parts are laid out roughly to scale and then fitted to it.
const glm::vec3 MODEL_MIN(-0.1676f, -0.3867f, 0.0f);
const glm::vec3 MODEL_MAX(0.3525f, 0.4551f, 0.9954f);

struct Ring {
    std::vector<std::uint32_t> points;
};

// n points on a circle around `centre` in the plane normal to `axis`.
Ring AddRing(PolyMesh& mesh, const glm::vec3& centre, const glm::vec3& axis, float radius, int n) {
    const glm::vec3 helper = std::abs(axis.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(axis, helper));
    const glm::vec3 v = glm::cross(axis, u);
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const float angle = 2.0f * PI * static_cast<float>(i) / static_cast<float>(n);
        ring.points.push_back(mesh.AddPoint(centre + radius * (std::cos(angle) * u + std::sin(angle) * v)));
    }
    return ring;
}

void AddSmoothBand(PolyMesh& mesh, const Ring& a, const Ring& b) {
    const std::size_t n = a.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        mesh.AddSmooth(a.points[i], a.points[j], b.points[j]);
        mesh.AddSmooth(a.points[i], b.points[j], b.points[i]);
    }
}

// A smoothly shaded cylinder or frustum between two centres; flat caps where asked for.
PolyMesh MakeTube(const glm::vec3& from, const glm::vec3& to, float fromRadius, float toRadius, int n, bool caps) {
    PolyMesh tube;
    const glm::vec3 axis = glm::normalize(to - from);
    const Ring near = AddRing(tube, from, axis, fromRadius, n);
    const Ring far = AddRing(tube, to, axis, toRadius, n);
    AddSmoothBand(tube, near, far);
    if (caps) {
        tube.AddFlat(near.points);
        tube.AddFlat(far.points);
    }
    tube.OrientOutward();
    return tube;
}

// A cone with a smooth side meeting at the apex and a flat base.
PolyMesh MakeCone(const glm::vec3& base, const glm::vec3& apex, float radius, int n) {
    PolyMesh cone;
    const Ring ring = AddRing(cone, base, glm::normalize(apex - base), radius, n);
    const std::uint32_t top = cone.AddPoint(apex);
    for (int i = 0; i < n; ++i) {
        cone.AddSmooth(ring.points[i], ring.points[(i + 1) % n], top);
    }
    cone.AddFlat(ring.points);
    cone.OrientOutward();
    return cone;
}

// An open cone of flat facets, widening from the apex: the viewfinder's eyecup.
PolyMesh MakeFacetedFunnel(const glm::vec3& apex, const glm::vec3& rimCentre, float radius, int n) {
    PolyMesh funnel;
    const std::uint32_t top = funnel.AddPoint(apex);
    const Ring ring = AddRing(funnel, rimCentre, glm::normalize(rimCentre - apex), radius, n);
    for (int i = 0; i < n; ++i) {
        funnel.AddFlat({top, ring.points[i], ring.points[(i + 1) % n]});
    }
    funnel.OrientOutward();
    return funnel;
}

// A tripod leg from under the head down to its foot on the floor.
PolyMesh MakeLeg(const glm::vec3& top, const glm::vec3& foot) {
    const glm::vec3 along = foot - top;
    const glm::vec3 side = 0.03f * glm::normalize(glm::cross(along, glm::vec3(0, 0, 1)));
    const glm::vec3 depth = 0.03f * glm::normalize(glm::cross(side, along));
    return MakeBox(top - 0.5f * side - 0.5f * depth, side, depth, along);
}

}  // namespace

ShapeData BuildCameraModel() {
    const glm::vec3 head(0.05f, 0.02f, 0.21f);
    std::vector<PolyMesh> parts = {
        MakeAxisBox({-0.10f, -0.15f, 0.30f}, {0.20f, 0.20f, 0.66f}),                     // body
        MakeAxisBox({0.20f, -0.05f, 0.52f}, {0.30f, 0.12f, 0.60f}),                      // viewfinder
        MakeAxisBox({-0.02f, -0.06f, 0.21f}, {0.12f, 0.10f, 0.30f}),                     // tripod head
        MakeLeg(head, {0.24f, 0.22f, 0.0f}),                                             // legs
        MakeLeg(head, {-0.14f, 0.22f, 0.0f}),
        MakeLeg(head, {0.05f, -0.26f, 0.0f}),
        MakeTube({0.0f, -0.03f, 0.82f}, {0.10f, -0.03f, 0.82f}, 0.16f, 0.16f, 10, true),  // reels
        MakeTube({0.0f, 0.28f, 0.80f}, {0.10f, 0.28f, 0.80f}, 0.16f, 0.16f, 10, true),
        MakeTube({0.05f, -0.15f, 0.48f}, {0.05f, -0.28f, 0.48f}, 0.07f, 0.07f, 14, true),  // lens
        MakeTube({0.05f, -0.28f, 0.48f}, {0.05f, -0.38f, 0.48f}, 0.075f, 0.11f, 27, false),  // hood
        MakeCone({-0.10f, 0.05f, 0.45f}, {-0.16f, 0.05f, 0.45f}, 0.04f, 10),                // knob
        MakeFacetedFunnel({0.25f, 0.12f, 0.56f}, {0.25f, 0.18f, 0.56f}, 0.035f, 25),        // eyecup
    };

    glm::vec3 low(1e9f), high(-1e9f);
    for (const PolyMesh& part : parts) {
        for (const glm::vec3& p : part.GetPoints()) {
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
    }
    const glm::vec3 scale = (MODEL_MAX - MODEL_MIN) / (high - low);
    for (PolyMesh& part : parts) {
        part.Transform([&](const glm::vec3& p) { return MODEL_MIN + (p - low) * scale; });
    }
    return SolidFromPieces(parts);
}

}  // namespace nevo::draw::internal
