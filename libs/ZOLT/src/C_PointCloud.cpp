/*
 * Implements the wrapper by keeping one heap-allocated cloud behind a private Impl and passing the
 * calls on to it. Copies go through MakeCloneOf, which clones the cloud by its run-time type,
 * while moves hand over the whole Impl; both kinds of assignment ask CanTake first. Raw arrays and
 * null keys become standard containers on the way in, and missing optional values become empty
 * descriptors on the way out.
 */
#include "ZOLT/src/C_PointCloud.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Utils/Log.h"
#include "ZOLT/src/Scan.h"

namespace zolt {

struct C_PointCloud::Impl {
    // Null after copying from a moved-from wrapper, so an existing Impl does not by itself prove
    // that there is a cloud.
    std::unique_ptr<PointCloud> cloud;
};

namespace {

// A copy of the cloud with the copy constructor of its own type.
std::unique_ptr<PointCloud> CopyOf(const PointCloud& cloud)
{
    // Tested before the general case because a Scan is also a PointCloud: the copy below would
    // keep only its base part.
    if (const auto* scan = dynamic_cast<const Scan*>(&cloud)) {
        return std::make_unique<Scan>(*scan);
    }
    return std::make_unique<PointCloud>(cloud);
}

// A scan wrapper must keep owning a scan: its scan operations treat the owned cloud as one.
bool CanTake(const PointCloud* current, const PointCloud* incoming)
{
    // Only a held scan restricts what may come in. With no current cloud everything is accepted,
    // and a plain cloud may be replaced by a scan. A null incoming cloud fails the second cast, so
    // a scan wrapper refuses that too.
    if (current && dynamic_cast<const Scan*>(current) && !dynamic_cast<const Scan*>(incoming)) {
        ulog::Fail("A scan wrapper can not take a point cloud that is not a scan.", "zolt::C_PointCloud::operator=");
        return false;
    }
    return true;
}

// A null key names no property rather than crashing the string constructor.
std::string Key(const char* key)
{
    return key ? std::string(key) : std::string();
}

PointCloudProperty OrEmpty(const std::optional<PointCloudProperty>& property)
{
    return property ? *property : PointCloudProperty{};
}

}  // namespace

C_PointCloud::C_PointCloud() : C_PointCloud(new PointCloud()) {}

C_PointCloud::C_PointCloud(PointCloud* cloud)
{
    // Owned from the first line, so a failing allocation below does not leak it.
    std::unique_ptr<PointCloud> owned(cloud);
    impl_ = std::make_unique<Impl>();
    impl_->cloud = std::move(owned);
}

C_PointCloud::C_PointCloud(const C_PointCloud& other)
{
    // impl_ is still null here, so CanTake accepts whatever type the other wrapper holds.
    MakeCloneOf(other);
}

C_PointCloud::C_PointCloud(C_PointCloud&& other) noexcept : impl_(std::move(other.impl_)) {}

C_PointCloud& C_PointCloud::operator=(const C_PointCloud& other)
{
    if (this != &other) {
        MakeCloneOf(other);
    }
    return *this;
}

C_PointCloud& C_PointCloud::operator=(C_PointCloud&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    const PointCloud* incoming = other.impl_ ? other.impl_->cloud.get() : nullptr;
    // Checked before anything moves, so after a refusal both wrappers still own what they had.
    if (!CanTake(impl_ ? impl_->cloud.get() : nullptr, incoming)) {
        return *this;
    }
    // Destroys the cloud held so far, and with it the storage behind pointers handed out earlier;
    // the other wrapper is left without an Impl.
    impl_ = std::move(other.impl_);
    return *this;
}

// Defaulted here rather than in the header because unique_ptr needs the complete Impl type to
// delete it.
C_PointCloud::~C_PointCloud() = default;

void C_PointCloud::MakeCloneOf(const C_PointCloud& other)
{
    const PointCloud* incoming = other.impl_ ? other.impl_->cloud.get() : nullptr;
    if (!CanTake(impl_ ? impl_->cloud.get() : nullptr, incoming)) {
        return;
    }
    if (!impl_) {
        impl_ = std::make_unique<Impl>();
    }
    // The copy is finished before the old cloud is released, so an allocation that throws leaves
    // the old cloud in place.
    impl_->cloud = incoming ? CopyOf(*incoming) : nullptr;
}

PointCloud& C_PointCloud::GetPointCloud()
{
    // Requires an owned cloud; there is no check for a moved-from wrapper.
    return *impl_->cloud;
}

const PointCloud& C_PointCloud::GetPointCloud() const
{
    return *impl_->cloud;
}

void C_PointCloud::Resize(std::uint32_t n)
{
    GetPointCloud().Resize(n);
}

std::uint32_t C_PointCloud::GetSize() const
{
    return GetPointCloud().GetSize();
}

void C_PointCloud::Reserve(std::uint32_t n)
{
    GetPointCloud().Reserve(n);
}

std::uint32_t C_PointCloud::GetCapacity() const
{
    return GetPointCloud().GetCapacity();
}

void C_PointCloud::ShrinkToFit()
{
    GetPointCloud().ShrinkToFit();
}

void C_PointCloud::Clear()
{
    GetPointCloud().Clear();
}

void C_PointCloud::Erase(const std::uint32_t* indices, std::uint64_t count)
{
    std::vector<std::uint32_t> list;
    if (indices) {
        // The indices are copied, so the caller's array stays untouched. With a null array the
        // count is ignored and the list stays empty.
        list.assign(indices, indices + count);
    }
    GetPointCloud().Erase(std::move(list), nullptr);
}

void C_PointCloud::Append(const C_PointCloud& other)
{
    GetPointCloud().Append(other.GetPointCloud());
}

void C_PointCloud::Transform(const glm::mat4& m)
{
    GetPointCloud().Transform(m, std::nullopt);
}

glm::vec3* C_PointCloud::GetPositions()
{
    return GetPointCloud().GetPositions();
}

const glm::vec3* C_PointCloud::GetPositions() const
{
    return GetPointCloud().GetPositions();
}

glm::vec3* C_PointCloud::GetNormals()
{
    return GetPointCloud().GetNormals();
}

const glm::vec3* C_PointCloud::GetNormals() const
{
    return GetPointCloud().GetNormals();
}

bool C_PointCloud::HasNormals() const
{
    return GetPointCloud().HasNormals();
}

void C_PointCloud::AddNormals()
{
    GetPointCloud().AddNormals();
}

float* C_PointCloud::GetIntensities()
{
    return GetPointCloud().GetIntensities();
}

const float* C_PointCloud::GetIntensities() const
{
    return GetPointCloud().GetIntensities();
}

void C_PointCloud::AddIntensities()
{
    GetPointCloud().AddIntensities();
}

std::uint64_t C_PointCloud::GetPropertyCount() const
{
    return GetPointCloud().GetProperties().size();
}

const PointCloudProperty* C_PointCloud::GetProperties() const
{
    // Pair this with GetPropertyCount, read after the same last change; with a count of zero the
    // pointer must not be dereferenced.
    return GetPointCloud().GetProperties().data();
}

PointCloudProperty C_PointCloud::AddProperty(const char* key, DataType type) const
{
    // Reaches through impl_ because GetPointCloud() would give a const cloud in this const method,
    // whereas unique_ptr does not pass constness on to what it points at.
    return impl_->cloud->AddProperty(Key(key), type);
}

PointCloudProperty C_PointCloud::AddProperty(const char* key, std::uint64_t element_size) const
{
    return impl_->cloud->AddProperty(Key(key), element_size);
}

void C_PointCloud::RemoveProperty(const char* key)
{
    GetPointCloud().RemoveProperty(Key(key));
}

bool C_PointCloud::HasProperty(const char* key) const
{
    return GetPointCloud().HasProperty(Key(key));
}

PointCloudProperty C_PointCloud::GetProperty(const char* key)
{
    return OrEmpty(GetPointCloud().GetProperty(Key(key)));
}

PointCloudProperty C_PointCloud::GetProperty(const char* key) const
{
    const auto property = GetPointCloud().GetProperty(Key(key));
    // Converts to the same descriptor type as the non-const overload, so a missing key looks alike
    // from both.
    return property ? PointCloudProperty(*property) : PointCloudProperty{};
}

}  // namespace zolt
