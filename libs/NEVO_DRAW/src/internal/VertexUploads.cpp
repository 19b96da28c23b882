/*
 * Collects the vertex data of clouds and meshes as a list of uploads and passes such lists to an
 * array object. Gathering only records pointers into the source, so the cloud or mesh must stay
 * alive and unchanged until UploadAttributes has run. The colour buffer index that
 * UploadAttributes returns is what ReplaceColors later needs to overwrite the colours in place.
 */
#include "NEVO_DRAW/src/internal/VertexUploads.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "Utils/Log.h"
#include "ZOLT/src/MeshOperations.h"
#include "ZOLT/src/Triangulation.h"

namespace nevo::draw::internal {

namespace {

// The property's data when it holds `floats` floats per point, else null (warned when present). The
// cloud's few properties are scanned rather than looked up by name: every part of a large file asks
// for four of them.
const void* PropertyData(const zolt::PointCloud& cloud, const std::string& key, int floats, const char* caller)
{
    const std::vector<zolt::PointCloudProperty>& properties = cloud.GetProperties();
    const auto property = std::find_if(properties.begin(), properties.end(),
                                       [&](const zolt::PointCloudProperty& candidate) { return candidate.key == key; });
    if (property == properties.end()) {
        return nullptr;
    }
    // Three floats need 12 bytes per point; another size would make the upload read with the wrong
    // stride. A property without data takes the same path and warning.
    if (property->element_size != sizeof(float) * static_cast<std::uint64_t>(floats) || !property->data) {
        ulog::Warn("Property \"" + key + "\" has " + std::to_string(property->element_size) +
                       " bytes per point instead of " + std::to_string(sizeof(float) * floats) + "; not drawn.",
                   caller);
        return nullptr;
    }
    return property->data;
}

// Appends the cloud's uploads to the list.
void AddCloudUploads(const zolt::PointCloud& cloud, const char* caller, std::vector<VertexUpload>& uploads)
{
    // Returning here also avoids warnings about properties of a cloud without points.
    if (cloud.GetSize() == 0) {
        return;
    }
    const struct {
        unsigned int attribute;
        const std::string& key;
        int floats;
    } slots[] = {
        {POSITION_ATTRIBUTE, zolt::PointCloud::POSITIONS, 3},
        {NORMAL_ATTRIBUTE, zolt::PointCloud::NORMALS, 3},
        {UV_ATTRIBUTE, zolt::PointCloud::UVS, 2},
        {COLOR_ATTRIBUTE, zolt::PointCloud::COLORS, 3},
    };
    // A missing or unfit property just leaves its attribute out; the others are still added, in
    // the order of the slots.
    for (const auto& slot : slots) {
        if (const void* data = PropertyData(cloud, slot.key, slot.floats, caller)) {
            uploads.push_back({slot.attribute, slot.floats, data});
        }
    }
}

}  // namespace

std::vector<VertexUpload> CloudUploads(const zolt::PointCloud& cloud, const char* caller)
{
    std::vector<VertexUpload> uploads;
    AddCloudUploads(cloud, caller, uploads);
    return uploads;
}

void BuildMeshUploads(const zolt::Mesh& mesh, MeshUploads& uploads)
{
    const char* caller = "nevo::draw::MeshRenderer::MeshRenderer";
    // Starts from an empty record, so nothing of an earlier mesh remains when the function returns
    // early.
    uploads = MeshUploads();
    if (!mesh.points) {
        return;
    }
    uploads.vertexCount = mesh.points->GetSize();
    // Room for every attribute a mesh renderer may add, so that a part's list is allocated once.
    uploads.attributes.reserve(MESH_UPLOAD_CAPACITY);
    AddCloudUploads(*mesh.points, caller, uploads.attributes);
    bool hasNormals = false;
    bool hasUvs = false;
    // The flags come from the accepted uploads, not from the mesh, so a property of the wrong size
    // counts as absent.
    for (const auto& upload : uploads.attributes) {
        hasNormals = hasNormals || upload.attribute == NORMAL_ATTRIBUTE;
        hasUvs = hasUvs || upload.attribute == UV_ATTRIBUTE;
    }
    // Without triangles the index count keeps its initial value, and no tangents are computed
    // below.
    if (mesh.triangulation && mesh.triangulation->GetIndexCount() > 0) {
        uploads.indices = mesh.triangulation->GetIndices();
        uploads.indexCount = mesh.triangulation->GetIndexCount();
    }
    // Tangents follow the texture coordinates but need normals to be made orthogonal to; an imported
    // mesh may have coordinates without normals, and then has no tangents.
    if (hasUvs && hasNormals && uploads.indexCount > 0) {
        uploads.tangents = zolt::CalculateTangentArray(mesh);
        // The upload carries no length, so there must be exactly one tangent per vertex; any other
        // result is dropped.
        if (uploads.tangents.size() == uploads.vertexCount) {
            // This pointer leads into the record's own tangents, which must therefore stay
            // untouched until the upload.
            uploads.attributes.push_back({TANGENT_ATTRIBUTE, 4, uploads.tangents.data()});
        } else {
            uploads.tangents.clear();
        }
    }
}

// Does not bind the array itself, unlike ReplaceColors. The result stays INVALID_BUFFER when the
// list has no colours.
std::uint64_t UploadAttributes(qor::ArrayObject& array, const std::vector<VertexUpload>& uploads)
{
    std::uint64_t colorBuffer = qor::ArrayObject::INVALID_BUFFER;
    for (const auto& upload : uploads) {
        std::uint32_t index = qor::ArrayObject::INVALID_BUFFER;
        switch (upload.floats) {
            case 2: index = array.AddBufferBinding2f(upload.attribute, upload.data); break;
            case 3: index = array.AddBufferBinding3f(upload.attribute, upload.data); break;
            // Of the attributes gathered here, only the tangents, with four floats, come this way.
            default: index = array.AddBufferBinding4f(upload.attribute, upload.data); break;
        }
        if (upload.attribute == COLOR_ATTRIBUTE) {
            colorBuffer = index;
        }
    }
    return colorBuffer;
}

// Expects one colour per vertex and throws before anything is bound or changed. The buffer index
// is both input and output: the first colours for an array add a buffer and store its index, later
// ones reuse it.
void ReplaceColors(qor::ArrayObject& array, std::uint64_t& colorBuffer, const std::vector<zolt::Color3f>& colors)
{
    if (colors.size() != array.GetVertexCount()) {
        throw std::runtime_error("Setting point cloud colors: number of colors does not match number of points.");
    }
    // Reached only with an array of no vertices, as the counts already match.
    if (colors.empty()) {
        return;
    }
    array.Bind();
    if (array.IsBufferValid(colorBuffer)) {
        // Passes the size of one colour and no count, which is why the check above must come
        // first.
        array.SetBuffer(colorBuffer, colors.data(), sizeof(zolt::Color3f));
    } else {
        colorBuffer = array.AddBufferBinding3f(COLOR_ATTRIBUTE, colors.data());
    }
    array.Unbind();
}

}  // namespace nevo::draw::internal
