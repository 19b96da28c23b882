#pragma once
// Narrow wrapper of a point cloud for hosts that want plain character strings, raw pointers and counts
// instead of standard containers and optional values. Base of the scan wrapper zolt::C_Scan.

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "ZOLT/src/PointCloud.h"
#include "zolt_export.h"

namespace zolt {

// Owns exactly one cloud and forwards every call to it; failures show only in the log. A moved-from
// wrapper owns nothing and may only be destroyed or assigned to.
class ZOLT_EXPORT C_PointCloud {
public:
    C_PointCloud();
    // Deep copy made with the copy constructor of the other cloud's own type.
    C_PointCloud(const C_PointCloud& other);
    C_PointCloud(C_PointCloud&& other) noexcept;
    C_PointCloud& operator=(const C_PointCloud& other);
    C_PointCloud& operator=(C_PointCloud&& other) noexcept;
    virtual ~C_PointCloud();

    virtual void Resize(std::uint32_t n);
    virtual std::uint32_t GetSize() const;
    virtual void Reserve(std::uint32_t n);
    std::uint32_t GetCapacity() const;
    virtual void ShrinkToFit();
    void Clear();
    // Erases count indices read from the array.
    virtual void Erase(const std::uint32_t* indices, std::uint64_t count);
    virtual void Append(const C_PointCloud& other);
    // Leaves the cloud without a space.
    virtual void Transform(const glm::mat4& m);

    glm::vec3* GetPositions();
    const glm::vec3* GetPositions() const;
    glm::vec3* GetNormals();
    const glm::vec3* GetNormals() const;
    bool HasNormals() const;
    void AddNormals();
    float* GetIntensities();
    const float* GetIntensities() const;
    void AddIntensities();

    std::uint64_t GetPropertyCount() const;
    // GetPropertyCount consecutive descriptors, valid until a property is added or removed or the cloud is
    // cleared or copied into.
    const PointCloudProperty* GetProperties() const;
    // Const for historical reasons: they do add the property to the owned cloud.
    PointCloudProperty AddProperty(const char* key, DataType type) const;
    PointCloudProperty AddProperty(const char* key, std::uint64_t element_size) const;
    void RemoveProperty(const char* key);
    bool HasProperty(const char* key) const;
    // An empty descriptor (empty key, size 0, null data) for a missing key.
    PointCloudProperty GetProperty(const char* key);
    PointCloudProperty GetProperty(const char* key) const;

protected:
    // Takes ownership of the cloud.
    explicit C_PointCloud(PointCloud* cloud);
    void MakeCloneOf(const C_PointCloud& other);
    PointCloud& GetPointCloud();
    const PointCloud& GetPointCloud() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zolt
