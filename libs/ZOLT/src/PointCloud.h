#pragma once
// Point cloud stored as a structure of arrays: one raw heap buffer per named property, "positions" always
// present. Base of scans and mesh vertices; renderers, spatial indexes and the file formats read its buffers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/Color.h"
#include "zolt_export.h"

namespace zolt {

// Element type of a property; the numbers are stored in files.
enum class DataType : std::uint32_t {
    Raw = 0,      // element size given in bytes
    Float = 1,    // float
    Vec3 = 2,     // glm::vec3
    Vec2 = 3,     // glm::vec2
    Color3f = 4,  // zolt::Color3f
    Vec4 = 5,     // four floats
};

// Bytes per element; 0 for Raw and for values outside the enumeration.
ZOLT_EXPORT std::uint64_t GetDataTypeSize(const DataType& type);

// Descriptor of one property. Copies share the buffer pointer; only the owning cloud frees it.
struct PointCloudProperty {
    std::string key;
    std::uint64_t element_size = 0;
    DataType data_type = DataType::Raw;
    // capacity * element_size bytes from malloc/realloc, null while the capacity is 0.
    void* data = nullptr;
};

// Buffers come from the process heap (malloc/realloc/free). Pointers into them stay valid until the cloud
// is reserved, shrunk, cleared, erased, copied into, destroyed, or grown beyond its capacity.
// Out of memory throws std::bad_alloc; the cloud then keeps its former capacity and contents.
class ZOLT_EXPORT PointCloud {
public:
    static const std::string POSITIONS;
    static const std::string NORMALS;
    static const std::string COLORS;
    static const std::string INTENSITIES;
    static const std::string UVS;

    // A run of erased indices, both ends inclusive.
    struct Chunk {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };
    // Moves `count` points from index `from` to index `to` in every buffer; the ranges never overlap.
    struct CopyCommand {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
        std::uint32_t count = 0;
    };

    PointCloud();
    PointCloud(const PointCloud& other);
    // The source is left an empty cloud (size 0, only "positions", no space).
    PointCloud(PointCloud&& other) noexcept;
    PointCloud& operator=(const PointCloud& other);
    PointCloud& operator=(PointCloud&& other) noexcept;
    virtual ~PointCloud();

    // Grows the capacity to exactly n when needed; shrinking only lowers the size. New points are
    // uninitialised.
    virtual bool Resize(std::uint32_t n);
    virtual std::uint32_t GetSize() const;
    // Capacity becomes max(n, size); every buffer is reallocated.
    virtual void Reserve(std::uint32_t n);
    virtual void ShrinkToFit();
    // Drops every point and property, then re-creates an empty "positions"; the space stays.
    virtual void Clear();
    // Erases the points for which the predicate (position, normal) is true. Without "normals" the
    // predicate receives a zero normal.
    virtual bool Erase(const std::function<bool(const glm::vec3&, const glm::vec3&)>& predicate,
                       std::vector<int>* remap = nullptr);
    // Erases the given indices (any order, duplicates allowed) by moving points from the end into the
    // holes, so the order of the survivors changes. remap, when given, receives the new index of every
    // moved point at its old index (other entries keep their value, new entries are -1).
    virtual bool Erase(std::vector<std::uint32_t> indices, std::vector<int>* remap = nullptr);
    // Appends the other cloud's points; only properties present in both with matching layout are filled.
    virtual bool Append(const PointCloud& other);
    virtual void* GetVoidData(const std::string& key);
    const void* GetVoidData(const std::string& key) const;
    // Positions become (m * (p, 1)).xyz; non-zero normals become normalize(mat3(m) * n); the space is
    // replaced by the given one (an empty optional leaves the cloud without a space).
    virtual void Transform(const glm::mat4& m, const std::optional<utils::SpaceDefinition>& space);
    // Clears the cloud, then fills it with the first point cloud of the file (zolt::Importer).
    virtual bool Import(const std::string& path);
    // Writes the cloud alone to the path, the format chosen by the extension (zolt::Exporter).
    virtual bool Export(const std::string& path) const;

    std::uint32_t GetCapacity() const;

    // Adds an empty property (uninitialised contents). An existing key of the same layout is returned as
    // it is; another layout is refused with a logged failure and the existing property is returned.
    // The reference is valid until the next property is added or removed or the cloud is cleared.
    const PointCloudProperty& AddProperty(const std::string& key, DataType type);
    const PointCloudProperty& AddProperty(const std::string& key, std::uint64_t element_size);
    const PointCloudProperty& AddNormals();
    const PointCloudProperty& AddColors();
    const PointCloudProperty& AddIntensities();
    void RemoveProperty(const std::string& key);
    bool HasProperty(const std::string& key) const;
    bool HasNormals() const;
    bool HasColors() const;
    bool HasIntensities() const;
    std::optional<PointCloudProperty> GetProperty(const std::string& key);
    std::optional<const PointCloudProperty> GetProperty(const std::string& key) const;
    const std::vector<PointCloudProperty>& GetProperties() const;
    // Adds the properties of the other cloud that this one lacks (no point data) and takes its space.
    void ClonePropertiesOf(const PointCloud& other);

    template <typename T>
    T* GetPropertyData(const std::string& key)
    {
        return static_cast<T*>(GetVoidData(key));
    }
    template <typename T>
    const T* GetPropertyData(const std::string& key) const
    {
        return static_cast<const T*>(GetVoidData(key));
    }

    glm::vec3* GetPositions() { return GetPropertyData<glm::vec3>(POSITIONS); }
    const glm::vec3* GetPositions() const { return GetPropertyData<glm::vec3>(POSITIONS); }
    glm::vec3* GetNormals() { return GetPropertyData<glm::vec3>(NORMALS); }
    const glm::vec3* GetNormals() const { return GetPropertyData<glm::vec3>(NORMALS); }
    Color3f* GetColors() { return GetPropertyData<Color3f>(COLORS); }
    const Color3f* GetColors() const { return GetPropertyData<Color3f>(COLORS); }
    float* GetIntensities() { return GetPropertyData<float>(INTENSITIES); }
    const float* GetIntensities() const { return GetPropertyData<float>(INTENSITIES); }

    bool HasSpace() const;
    const std::optional<utils::SpaceDefinition>& GetSpace() const;
    // Only relabels the coordinates; no point moves.
    void SetSpace(const std::optional<utils::SpaceDefinition>& space);
    // The space's id, or "N/A" without a space.
    std::string GetSpaceId() const;
    // Converts positions (and normals) into the target space; false when the cloud has no space.
    bool TransformToSpace(const utils::SpaceDefinition& target);

protected:
    virtual void ExecuteCopyCommands(const std::vector<CopyCommand>& commands);
    // Lowers the size by n; buffers and capacity stay.
    virtual void TruncateSize(std::uint64_t n);
    // Deep copy of the other cloud: capacity, size, space, properties in order and the used contents.
    void MakeCloneOf(const PointCloud& other);

private:
    using PropertyLayout = std::variant<DataType, std::uint64_t>;

    PointCloudProperty& AddProperty(const std::string& key, const PropertyLayout& layout);
    // Frees every buffer and forgets every property.
    void ReleaseProperties();
    // Takes the other cloud's members (buffers included) and leaves it without properties.
    void TakeOver(PointCloud& other) noexcept;
    std::vector<Chunk> IndicesToChunks(const std::vector<std::uint32_t>& indices) const;
    std::vector<CopyCommand> CreateEraseCopyCommands(std::vector<Chunk> chunks) const;
    // The property of the key, or null. A cloud holds a handful of properties, so a scan of them is
    // cheaper than a hash table, which every small cloud (a mesh part of three vertices) would carry.
    PointCloudProperty* FindProperty(const std::string& key);
    const PointCloudProperty* FindProperty(const std::string& key) const;

    std::uint32_t capacity_ = 0;
    std::uint32_t size_ = 0;
    std::vector<PointCloudProperty> properties_;
    std::optional<utils::SpaceDefinition> space_;
};

// Box of every position; the empty box for an empty cloud.
ZOLT_EXPORT geom::TAabb<3, float> GetPointCloudAabb(const PointCloud& cloud);
// Erases every point outside the box (faces included in the box) and logs how many were removed.
ZOLT_EXPORT void ErasePointsOutsideAabb(const geom::TAabb<3, float>& box, PointCloud& cloud);

}  // namespace zolt
