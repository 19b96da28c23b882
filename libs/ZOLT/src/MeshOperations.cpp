/*
 * Works on whole meshes through their shared point cloud and face list: derives tangents, joins
 * meshes into one, and finds or drops points without a face. Each operation runs FacesFitPoints
 * before it uses a face corner as an index, since the later loops do not check again. Tangents and
 * joining leave their inputs alone, while removal edits the mesh's cloud and triangulation in
 * place, so other meshes sharing those parts see the change. A missing cloud or triangulation
 * counts as empty, except for tangents, which need both.
 */
#include "ZOLT/src/MeshOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Utils/Log.h"

namespace zolt {

namespace {

// Stands in for the faces of a mesh without triangulation, so that FacesOf can return a reference
// that outlives the call.
const std::vector<glm::uvec3> NO_FACES;

std::uint32_t PointCount(const Mesh& mesh)
{
    return mesh.points ? mesh.points->GetSize() : 0;
}

const std::vector<glm::uvec3>& FacesOf(const Mesh& mesh)
{
    return mesh.triangulation ? mesh.triangulation->GetFaces() : NO_FACES;
}

// Every corner of every face must name one of the mesh's points; logs the first that does not.
bool FacesFitPoints(const Mesh& mesh, const std::string& caller)
{
    const std::uint32_t count = PointCount(mesh);
    const std::vector<glm::uvec3>& faces = FacesOf(mesh);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        for (int corner = 0; corner < 3; ++corner) {
            if (faces[f][corner] >= count) {
                ulog::Fail("Face " + std::to_string(f) + " refers to point " + std::to_string(faces[f][corner]) +
                               ", but the mesh has " + std::to_string(count) + " points.",
                           caller);
                return false;
            }
        }
    }
    return true;
}

// One flag per point, set for every point a face uses. Face indices must have been checked.
std::vector<bool> UsedPoints(const Mesh& mesh)
{
    std::vector<bool> used(PointCount(mesh), false);
    for (const glm::uvec3& face : FacesOf(mesh)) {
        used[face.x] = true;
        used[face.y] = true;
        used[face.z] = true;
    }
    return used;
}

// Whether the cloud holds the property with elements of exactly the given size.
bool HasElements(const PointCloud& cloud, const std::string& key, std::uint64_t element_size)
{
    const auto property = cloud.GetProperty(key);
    // An empty cloud may have no buffer yet, so data is only demanded once there are points. The
    // exact size check is what allows the typed pointers in CalculateTangentArray.
    return property && property->element_size == element_size && (cloud.GetSize() == 0 || property->data);
}

// Some unit vector perpendicular to n, for vertices whose accumulated tangent gives no direction.
glm::vec3 AnyPerpendicular(const glm::vec3& n)
{
    // The axis must not be nearly parallel to n, or the cross product would shrink towards zero.
    // For n = (1, 0, 0) the y axis is taken and the result is (0, 0, 1).
    const glm::vec3 axis = std::abs(n.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 perpendicular = glm::cross(n, axis);
    const float length = glm::length(perpendicular);
    // A zero or NaN normal has no perpendicular; the axis itself is returned so that the tangent
    // is still a unit vector.
    return length > 0.0f && std::isfinite(length) ? perpendicular / length : axis;
}

} // namespace

std::vector<glm::vec4> CalculateTangentArray(const Mesh& mesh)
{
    const std::string caller = "zolt::CalculateTangentArray";
    if (!mesh.points || !mesh.triangulation) {
        ulog::Fail("Can not calculate tangents of a mesh without points or faces.", caller);
        return {};
    }
    const PointCloud& cloud = *mesh.points;
    if (!HasElements(cloud, PointCloud::POSITIONS, sizeof(glm::vec3)) ||
        !HasElements(cloud, PointCloud::NORMALS, sizeof(glm::vec3)) ||
        !HasElements(cloud, PointCloud::UVS, sizeof(glm::vec2))) {
        ulog::Fail("Can not calculate tangents of a mesh without \"positions\", \"normals\" and \"uvs\".", caller);
        return {};
    }
    if (!FacesFitPoints(mesh, caller)) {
        return {};
    }

    const std::uint32_t n = cloud.GetSize();
    const glm::vec3* positions = cloud.GetPositions();
    const glm::vec3* normals = cloud.GetNormals();
    const auto* uvs = static_cast<const glm::vec2*>(cloud.GetVoidData(PointCloud::UVS));
    // Both directions are summed over the faces around a point, so corners that share a point get
    // one smoothed tangent.
    std::vector<glm::vec3> t_sum(n, glm::vec3(0.0f));
    std::vector<glm::vec3> b_sum(n, glm::vec3(0.0f));

    for (const glm::uvec3& face : mesh.triangulation->GetFaces()) {
        const glm::vec3& p1 = positions[face.x];
        const glm::vec3& p2 = positions[face.y];
        const glm::vec3& p3 = positions[face.z];
        const glm::vec2& w1 = uvs[face.x];
        const glm::vec2& w2 = uvs[face.y];
        const glm::vec2& w3 = uvs[face.z];

        const float x1 = p2.x - p1.x;
        const float x2 = p3.x - p1.x;
        const float y1 = p2.y - p1.y;
        const float y2 = p3.y - p1.y;
        const float z1 = p2.z - p1.z;
        const float z2 = p3.z - p1.z;
        const float s1 = w2.x - w1.x;
        const float s2 = w3.x - w1.x;
        const float t1 = w2.y - w1.y;
        const float t2 = w3.y - w1.y;

        // Texture coordinates without area give no texture direction; dividing would spread infinities
        // into every vertex of the face.
        const float r = 1.0f / (s1 * t2 - s2 * t1);
        if (!std::isfinite(r)) {
            continue;
        }
        // Solves edge1 = s1 * sdir + t1 * tdir and edge2 = s2 * sdir + t2 * tdir for the
        // directions in which the two texture coordinates grow. With texture corners (0, 0), (1,
        // 0), (0, 1), r is 1, sdir is p2 - p1 and tdir is p3 - p1.
        const glm::vec3 sdir((t2 * x1 - t1 * x2) * r, (t2 * y1 - t1 * y2) * r, (t2 * z1 - t1 * z2) * r);
        const glm::vec3 tdir((s1 * x2 - s2 * x1) * r, (s1 * y2 - s2 * y1) * r, (s1 * z2 - s2 * z1) * r);
        for (const std::uint32_t i : {face.x, face.y, face.z}) {
            t_sum[i] += sdir;
            b_sum[i] += tdir;
        }
    }

    std::vector<glm::vec4> tangents(n);
    for (std::uint32_t j = 0; j < n; ++j) {
        const glm::vec3& normal = normals[j];
        const glm::vec3& t = t_sum[j];
        // Gram-Schmidt: the part of t perpendicular to the normal, normalised.
        const glm::vec3 perpendicular = t - normal * glm::dot(normal, t);
        const float length = glm::length(perpendicular);
        // The fallback serves points no usable face touches, whose sum is zero, and sums parallel
        // to the normal.
        const glm::vec3 tangent =
            length > 0.0f && std::isfinite(length) ? perpendicular / length : AnyPerpendicular(normal);
        // Tells whether the summed bitangent lies on the side of cross(normal, t) or against it,
        // as with mirrored texture coordinates. A zero product, as for a point without faces,
        // gives +1.
        const float handedness = glm::dot(glm::cross(normal, t), b_sum[j]) < 0.0f ? -1.0f : 1.0f;
        tangents[j] = glm::vec4(tangent, handedness);
    }
    return tangents;
}

Mesh JoinMeshes(const std::vector<Mesh>& meshes)
{
    const std::string caller = "zolt::JoinMeshes";
    // Summed in 64 bits, so that the totals can not wrap before they are compared with the 32-bit
    // limit.
    std::uint64_t point_total = 0;
    std::uint64_t face_total = 0;
    for (const Mesh& mesh : meshes) {
        if (!FacesFitPoints(mesh, caller)) {
            return Mesh();
        }
        point_total += PointCount(mesh);
        face_total += FacesOf(mesh).size();
    }
    if (point_total > std::numeric_limits<std::uint32_t>::max() ||
        face_total > std::numeric_limits<std::uint32_t>::max()) {
        ulog::Fail("The joined meshes do not fit into one mesh.", caller);
        return Mesh();
    }

    Mesh joined;
    joined.points = std::make_shared<PointCloud>();
    // All properties are gathered before the zero fill below, which reaches only properties the
    // joined cloud already has.
    for (const Mesh& mesh : meshes) {
        if (mesh.points) {
            joined.points->ClonePropertiesOf(*mesh.points);
        }
    }
    joined.points->Reserve(static_cast<std::uint32_t>(point_total));
    // Appending only fills properties an input has; the rest of its range stays zero rather than whatever
    // the heap held. The capacity is final, so no append moves the buffers.
    for (const PointCloudProperty& property : joined.points->GetProperties()) {
        if (property.data) {
            std::memset(property.data, 0, static_cast<std::size_t>(point_total * property.element_size));
        }
    }
    joined.triangulation = std::make_shared<Triangulation>();
    std::vector<glm::uvec3>& faces = joined.triangulation->GetFaces();
    faces.reserve(static_cast<std::size_t>(face_total));

    // Points of the meshes joined so far. If the first mesh has 4 points, face (0, 1, 2) of the
    // second becomes (4, 5, 6).
    std::uint32_t offset = 0;
    for (const Mesh& mesh : meshes) {
        if (mesh.points) {
            joined.points->Append(*mesh.points);
        }
        for (const glm::uvec3& face : FacesOf(mesh)) {
            faces.push_back(face + glm::uvec3(offset));
        }
        offset = joined.points->GetSize();
    }
    return joined;
}

bool MeshOperations::HasDisconnectedPoints(const Mesh& mesh)
{
    if (PointCount(mesh) == 0 || !FacesFitPoints(mesh, "zolt::MeshOperations::HasDisconnectedPoints")) {
        return false;
    }
    // Without a triangulation no flag is set, so every point counts as disconnected.
    const std::vector<bool> used = UsedPoints(mesh);
    return std::find(used.begin(), used.end(), false) != used.end();
}

// Erases in the cloud, then rewrites the faces through the old-to-new index table the erase fills
// in. A mesh with points but no faces loses all its points.
bool MeshOperations::RemoveDisconnectedPoints(Mesh& mesh)
{
    if (PointCount(mesh) == 0 || !FacesFitPoints(mesh, "zolt::MeshOperations::RemoveDisconnectedPoints")) {
        return false;
    }
    const std::vector<bool> used = UsedPoints(mesh);
    std::vector<std::uint32_t> unused;
    for (std::uint32_t i = 0; i < used.size(); ++i) {
        if (!used[i]) {
            unused.push_back(i);
        }
    }
    if (unused.empty()) {
        return true;
    }

    std::vector<int> remap;
    mesh.points->Erase(unused, &remap);
    mesh.points->ShrinkToFit();

    if (mesh.triangulation) {
        std::vector<glm::uvec3> faces = mesh.triangulation->GetFaces();
        for (glm::uvec3& face : faces) {
            for (int corner = 0; corner < 3; ++corner) {
                const std::uint32_t index = face[corner];
                if (index < remap.size() && remap[index] >= 0) {
                    face[corner] = static_cast<std::uint32_t>(remap[index]);
                }
            }
        }
        mesh.triangulation->SetFaces(faces);
    }
    return true;
}

} // namespace zolt
