/*
 * Keeps a point cloud as parallel malloc'ed buffers, one per named property, where element i of
 * each buffer belongs to point i. The buffers share one size_ and one capacity_, so resizing,
 * erasing and appending walk the whole property list to keep the points' values together. The list
 * holds plain pointers: buffers are freed by hand, and growing or shrinking may move them, which
 * makes pointers fetched earlier stale. Erasing turns sorted indices into runs, the runs into copy
 * commands that fill the holes from the tail, and then cuts the size. Refused requests are logged,
 * while exhausted memory throws std::bad_alloc.
 */
#include "ZOLT/src/PointCloud.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#if defined(_MSC_VER)
#include <intrin.h>
#endif

#include "Utils/Log.h"

namespace zolt {

const std::string PointCloud::POSITIONS = "positions";
const std::string PointCloud::NORMALS = "normals";
const std::string PointCloud::COLORS = "colors";
const std::string PointCloud::INTENSITIES = "intensities";
const std::string PointCloud::UVS = "uvs";

namespace {

// Byte size of a buffer of `count` elements; throws std::bad_alloc when it does not fit in memory.
std::size_t BufferBytes(std::uint64_t count, std::uint64_t element_size)
{
    // Dividing the limit instead of multiplying first keeps the test itself from overflowing; an
    // element size of zero cannot be divided by and needs no test.
    if (element_size != 0 && count > std::numeric_limits<std::size_t>::max() / element_size) {
        throw std::bad_alloc();
    }
    // Zero-byte requests get one byte so that a null result always means "out of memory".
    return std::max<std::size_t>(static_cast<std::size_t>(count * element_size), 1);
}

// The bytes are uninitialised. They must come from malloc, because ResizeBuffer may hand the
// pointer to realloc and the cloud releases it with free.
void* AllocateBuffer(std::uint64_t count, std::uint64_t element_size)
{
    void* data = std::malloc(BufferBytes(count, element_size));
    if (!data) {
        throw std::bad_alloc();
    }
    return data;
}

// Null when memory ran out; the old buffer is then untouched.
void* ResizeBuffer(void* old, std::size_t bytes, bool keep_contents)
{
    if (keep_contents) {
        return std::realloc(old, bytes);
    }
    // With no contents to keep, a fresh block spares realloc's copying; the old one is freed only
    // once the new one exists.
    void* fresh = std::malloc(bytes);
    if (fresh) {
        std::free(old);
    }
    return fresh;
}

// Must not be called with zero, for which neither intrinsic defines a result. Binary 1100 gives 2.
int LowestSetBit(std::uint64_t bits)
{
#if defined(_MSC_VER)
    unsigned long index = 0;
    _BitScanForward64(&index, bits);
    return static_cast<int>(index);
#else
    return __builtin_ctzll(bits);
#endif
}

// Sorts the indices (all below size) ascending without duplicates. Long lists go through a bit set over
// the points, which is linear where sorting is not.
void SortUnique(std::vector<std::uint32_t>& indices, std::uint32_t size)
{
    // With 6400 points, fewer than 200 indices are sorted and longer lists take the bit set. Below
    // 32 points the quotient is 0, so the bit set is used whatever the length.
    if (indices.size() < size / 32) {
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        return;
    }
    std::vector<std::uint64_t> marked((std::size_t{size} + 63) / 64, 0);
    for (const std::uint32_t index : indices) {
        // Index 70 sets bit 6 of word 1. A repeated index sets the same bit again, which is how
        // duplicates vanish.
        marked[index >> 6] |= std::uint64_t{1} << (index & 63);
    }
    indices.clear();
    for (std::size_t word = 0; word < marked.size(); ++word) {
        // The step clears the lowest set bit, so binary 1100 yields 2, then 3, then ends; words
        // and bits both rise, which makes the output ascending.
        for (std::uint64_t bits = marked[word]; bits != 0; bits &= bits - 1) {
            indices.push_back(static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(LowestSetBit(bits))));
        }
    }
}

// Raw stands for bytes of unknown meaning and matches a type of equal size. Vec3 and Color3f both
// take 12 bytes but do not match each other.
bool LayoutsMatch(const PointCloudProperty& a, const PointCloudProperty& b)
{
    return a.element_size == b.element_size &&
           (a.data_type == b.data_type || a.data_type == DataType::Raw || b.data_type == DataType::Raw);
}

}  // namespace

// Raw has no size of its own and gives 0, so raw properties have to be added by element size
// instead of by type.
std::uint64_t GetDataTypeSize(const DataType& type)
{
    switch (type) {
    case DataType::Float:
        return sizeof(float);
    case DataType::Vec3:
        return sizeof(glm::vec3);
    case DataType::Vec2:
        return sizeof(glm::vec2);
    case DataType::Color3f:
        return sizeof(Color3f);
    case DataType::Vec4:
        return 16;
    default:
        return 0;
    }
}

static_assert(sizeof(Color3f) == 12, "colour properties hold three packed floats");

PointCloud::PointCloud()
{
    // Room for "positions" and the one property nearly every cloud gains next (the normals of a mesh, the
    // colours of a scan), so that a small cloud does not move its list.
    properties_.reserve(2);
    AddProperty(POSITIONS, DataType::Vec3);
}

PointCloud::PointCloud(const PointCloud& other)
{
    MakeCloneOf(other);
}

PointCloud::PointCloud(PointCloud&& other) noexcept
{
    TakeOver(other);
}

// Expects this cloud to own no buffers, since replacing the list frees none. The source ends with
// no properties at all, not even "positions". Its list and space are emptied explicitly because a
// moved-from vector has unspecified contents and a moved-from optional still counts as set.
void PointCloud::TakeOver(PointCloud& other) noexcept
{
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    properties_ = std::move(other.properties_);
    space_ = std::move(other.space_);
    other.properties_.clear();
    other.space_.reset();
}

PointCloud& PointCloud::operator=(const PointCloud& other)
{
    // Cloning starts by clearing the target, which would destroy the source as well.
    if (this != &other) {
        MakeCloneOf(other);
    }
    return *this;
}

PointCloud& PointCloud::operator=(PointCloud&& other) noexcept
{
    // Releasing first would destroy the very buffers that are to be taken over.
    if (this == &other) {
        return *this;
    }
    ReleaseProperties();
    TakeOver(other);
    return *this;
}

PointCloud::~PointCloud()
{
    ReleaseProperties();
}

// Drops the entries along with their buffers, "positions" included, so a cloud that stays in use
// needs Clear, which adds that entry again. The space is left alone.
void PointCloud::ReleaseProperties()
{
    for (auto& property : properties_) {
        std::free(property.data);
        property.data = nullptr;
    }
    properties_.clear();
    capacity_ = 0;
    size_ = 0;
}

// The capacity is set after Clear and before the properties are added, because AddProperty sizes
// its buffers by it. Clear leaves "positions" without a buffer, and adding the same layout again
// allocates it. The clone takes over the source's spare capacity too.
void PointCloud::MakeCloneOf(const PointCloud& other)
{
    Clear();
    capacity_ = other.capacity_;
    size_ = other.size_;
    space_ = other.space_;
    properties_.reserve(other.properties_.size());
    for (const auto& source : other.properties_) {
        // A raw property is passed on by its size, as its type alone would give elements of 0
        // bytes.
        const PointCloudProperty& target =
            source.data_type != DataType::Raw ? AddProperty(source.key, PropertyLayout(source.data_type))
                                              : AddProperty(source.key, PropertyLayout(source.element_size));
        // A clash with the re-created "positions" keeps ours; never copy across element sizes.
        if (target.element_size == source.element_size && size_ != 0) {
            // Copies just the points: with capacity 100 and 80 positions, 960 of the 1200 bytes
            // are written and the rest stays uninitialised.
            std::memcpy(target.data, source.data, static_cast<std::size_t>(size_ * source.element_size));
        }
    }
}

// Takes over the layout, not the values: missing properties get buffers of this cloud's capacity
// with uninitialised contents, and the size stays. A key that is already here keeps its own
// layout, even a different one. The space is replaced in any case.
void PointCloud::ClonePropertiesOf(const PointCloud& other)
{
    for (const auto& source : other.properties_) {
        if (HasProperty(source.key)) {
            continue;
        }
        if (source.data_type != DataType::Raw) {
            AddProperty(source.key, PropertyLayout(source.data_type));
        } else {
            AddProperty(source.key, PropertyLayout(source.element_size));
        }
    }
    space_ = other.space_;
}

const PointCloudProperty& PointCloud::AddProperty(const std::string& key, DataType type)
{
    return AddProperty(key, PropertyLayout(type));
}

const PointCloudProperty& PointCloud::AddProperty(const std::string& key, std::uint64_t element_size)
{
    return AddProperty(key, PropertyLayout(element_size));
}

// Finds or creates the entry. A key that exists with another layout is logged and returned
// unchanged, so a caller that depends on the layout must compare it, as MakeCloneOf does with the
// element size. The reference points into the list and goes stale when an entry is added with no
// room left, or when one is removed.
PointCloudProperty& PointCloud::AddProperty(const std::string& key, const PropertyLayout& layout)
{
    DataType type = DataType::Raw;
    std::uint64_t element_size = 0;
    if (const DataType* given = std::get_if<DataType>(&layout)) {
        type = *given;
        element_size = GetDataTypeSize(type);
    } else {
        element_size = std::get<std::uint64_t>(layout);
    }

    if (PointCloudProperty* existing = FindProperty(key)) {
        if (existing->data_type == type && existing->element_size == element_size) {
            // An entry made while the capacity was 0 has no buffer yet; it gets one here if the
            // capacity was set since, as in MakeCloneOf.
            if (!existing->data && capacity_ != 0) {
                existing->data = AllocateBuffer(capacity_, element_size);
            }
        } else {
            ulog::Fail("Can not add duplicate PointCloud property with key '" + key + "'.",
                       "zolt::PointCloud::AddProperty");
        }
        return *existing;
    }

    // Room first, so that nothing throws once the buffer is taken; the list doubles as a vector does.
    if (properties_.size() == properties_.capacity()) {
        // The lower limit of 1 matters for a list without capacity, where doubling 0 would make no
        // room.
        properties_.reserve(std::max<std::size_t>(1, 2 * properties_.size()));
    }
    void* data = capacity_ != 0 ? AllocateBuffer(capacity_, element_size) : nullptr;
    // Copying the key can still throw, and until the entry is in the list nothing else would free
    // the buffer.
    try {
        properties_.push_back(PointCloudProperty{key, element_size, type, data});
    } catch (...) {
        std::free(data);
        throw;
    }
    return properties_.back();
}

PointCloudProperty* PointCloud::FindProperty(const std::string& key)
{
    for (PointCloudProperty& property : properties_) {
        if (property.key == key) {
            return &property;
        }
    }
    return nullptr;
}

const PointCloudProperty* PointCloud::FindProperty(const std::string& key) const
{
    // The search changes nothing, so the cast only shares the loop; the result is const again.
    return const_cast<PointCloud*>(this)->FindProperty(key);
}

const PointCloudProperty& PointCloud::AddNormals()
{
    return AddProperty(NORMALS, DataType::Vec3);
}

const PointCloudProperty& PointCloud::AddColors()
{
    return AddProperty(COLORS, DataType::Color3f);
}

const PointCloudProperty& PointCloud::AddIntensities()
{
    return AddProperty(INTENSITIES, DataType::Float);
}

// Does nothing for an unknown key. Erasing the entry would not free its buffer, hence the free
// before it. Entries behind it move down one place, so references to them go stale.
void PointCloud::RemoveProperty(const std::string& key)
{
    PointCloudProperty* found = FindProperty(key);
    if (!found) {
        return;
    }
    std::free(found->data);
    properties_.erase(properties_.begin() + (found - properties_.data()));
}

bool PointCloud::HasProperty(const std::string& key) const
{
    return FindProperty(key) != nullptr;
}

bool PointCloud::HasNormals() const
{
    return HasProperty(NORMALS);
}

bool PointCloud::HasColors() const
{
    return HasProperty(COLORS);
}

bool PointCloud::HasIntensities() const
{
    return HasProperty(INTENSITIES);
}

// The returned entry is a copy, but its data pointer still refers to the cloud's own buffer:
// writes through it change the cloud, and it dangles once that buffer is moved or freed.
std::optional<PointCloudProperty> PointCloud::GetProperty(const std::string& key)
{
    const PointCloudProperty* found = FindProperty(key);
    if (!found) {
        return std::nullopt;
    }
    return *found;
}

std::optional<const PointCloudProperty> PointCloud::GetProperty(const std::string& key) const
{
    const PointCloudProperty* found = FindProperty(key);
    if (!found) {
        return std::nullopt;
    }
    return *found;
}

const std::vector<PointCloudProperty>& PointCloud::GetProperties() const
{
    return properties_;
}

// Null can mean an unknown key or a property without a buffer; HasProperty tells them apart.
void* PointCloud::GetVoidData(const std::string& key)
{
    PointCloudProperty* found = FindProperty(key);
    return found ? found->data : nullptr;
}

const void* PointCloud::GetVoidData(const std::string& key) const
{
    const PointCloudProperty* found = FindProperty(key);
    return found ? found->data : nullptr;
}

std::uint32_t PointCloud::GetSize() const
{
    return size_;
}

std::uint32_t PointCloud::GetCapacity() const
{
    return capacity_;
}

// Added points have uninitialised values in every property. Shrinking only lowers the count and
// keeps the buffers. Lack of memory surfaces as the exception from Reserve, not as false.
bool PointCloud::Resize(std::uint32_t n)
{
    if (n > capacity_) {
        Reserve(n);
    }
    size_ = n;
    return true;
}

// Sets the capacity exactly, so it can shrink as well as grow, though not below the size: with 10
// points and capacity 100, a request for 4 gives 10.
void PointCloud::Reserve(std::uint32_t n)
{
    const std::uint32_t capacity = std::max(n, size_);
    for (auto& property : properties_) {
        // Without room for any point the buffers go, but the entries stay and get new buffers at
        // the next growth.
        if (capacity == 0) {
            std::free(property.data);
            property.data = nullptr;
            continue;
        }
        void* data = ResizeBuffer(property.data, BufferBytes(capacity, property.element_size), size_ != 0);
        if (!data) {
            // A failed shrink keeps the larger buffer; a failed growth leaves every buffer with room for
            // at least the old capacity, which stays.
            if (capacity > capacity_) {
                throw std::bad_alloc();
            }
            continue;
        }
        property.data = data;
    }
    // Written after the loop, so that an exception leaves the old capacity in place, which every
    // buffer still satisfies.
    capacity_ = capacity;
}

void PointCloud::ShrinkToFit()
{
    Reserve(GetSize());
}

// The capacity is 0 by the time "positions" is added, so the entry starts without a buffer. The
// space survives.
void PointCloud::Clear()
{
    ReleaseProperties();
    AddProperty(POSITIONS, DataType::Vec3);
}

// Collects the indices of the points for which the predicate is true, then erases them together,
// so the predicate sees the cloud unchanged throughout. It gets a zero normal when the cloud has
// none. If nothing matches, the other overload warns and returns false.
bool PointCloud::Erase(const std::function<bool(const glm::vec3&, const glm::vec3&)>& predicate,
                       std::vector<int>* remap)
{
    std::vector<std::uint32_t> indices;
    indices.reserve(GetSize());
    const glm::vec3 no_normal(0.0f);
    // A cloud whose "positions" were removed has nothing to test.
    const glm::vec3* positions = GetPositions();
    const glm::vec3* normals = GetNormals();
    for (std::uint32_t i = 0; positions && i < GetSize(); ++i) {
        if (predicate(positions[i], normals ? normals[i] : no_normal)) {
            indices.push_back(i);
        }
    }
    return Erase(std::move(indices), remap);
}

// Does not keep the order of the remaining points: survivors from the end move into the holes, so
// at most about as many points are copied as are erased. A refused call changes neither the cloud
// nor the remap.
bool PointCloud::Erase(std::vector<std::uint32_t> indices, std::vector<int>* remap)
{
    if (indices.empty()) {
        ulog::Warn("No indices for erase were specified.", "zolt::PointCloud::Erase");
        return false;
    }
    const std::uint32_t size = GetSize();
    // Has to come before SortUnique, which uses the indices unchecked to address its bit set. An
    // empty cloud refuses every index here.
    if (*std::max_element(indices.begin(), indices.end()) >= size) {
        ulog::Fail("Some of the point indices are out of range.", "zolt::PointCloud::Erase");
        return false;
    }
    // The run building needs ascending indices, and the size is later cut by the length of this
    // list, so a duplicate would cost an extra point.
    SortUnique(indices, size);

    const std::vector<Chunk> chunks = IndicesToChunks(indices);
    std::vector<CopyCommand> commands;
    // One run reaching the last point leaves no survivor behind it to move; cutting the size is
    // enough.
    const bool tail_only = chunks.size() == 1 && chunks.front().last == size - 1;
    if (!tail_only) {
        commands = CreateEraseCopyCommands(chunks);
        ExecuteCopyCommands(commands);
    }

    if (remap) {
        // Only moved points are written below. Other entries keep the caller's value, or get -1
        // where the resize adds them.
        remap->resize(size, -1);
        for (const CopyCommand& command : commands) {
            for (std::uint32_t k = 0; k < command.count; ++k) {
                (*remap)[command.from + k] = static_cast<int>(command.to + k);
            }
        }
    }

    // Comes after the copying, because planning the copies relies on the old size. Shrinking then
    // may move the buffers, or free them when no point is left.
    TruncateSize(indices.size());
    ShrinkToFit();
    return true;
}

// Needs ascending indices: 2, 3, 4, 8 become the runs 2-4 and 8-8. Indices lie below a 32-bit
// size, so adding 1 to a run's last index cannot wrap.
std::vector<PointCloud::Chunk> PointCloud::IndicesToChunks(const std::vector<std::uint32_t>& indices) const
{
    std::vector<Chunk> chunks;
    if (indices.empty()) {
        return chunks;
    }
    chunks.reserve(indices.size());
    chunks.push_back(Chunk{indices.front(), indices.front()});
    for (const std::uint32_t index : indices) {
        if (index > chunks.back().last + 1) {
            chunks.push_back(Chunk{index, index});
        } else {
            chunks.back().last = index;
        }
    }
    return chunks;
}

// Pairs holes from the front with surviving points from the back until they meet. With 10 points
// and runs 2-4 and 8-8, point 9 goes to 2. The source is then used up, so it steps over run 8-8 to
// points 5-7, of which 6 and 7 go to 3 and 4. Now the hole starts at 5, where the source ends, and
// the loop stops: places 0-5 hold the six survivors.
std::vector<PointCloud::CopyCommand> PointCloud::CreateEraseCopyCommands(std::vector<Chunk> chunks) const
{
    // Signed bounds: a used-up hole or an empty source has its last index below its first.
    struct Range {
        std::int64_t first;
        std::int64_t last;
    };
    std::vector<CopyCommand> commands;
    if (chunks.empty()) {
        return commands;
    }
    commands.reserve(chunks.size());
    Range hole{chunks.front().first, chunks.front().last};
    // Starts out empty when the last run reaches the end: with 10 points and a run ending at 9 it
    // is 10 to 9, and the first turn of the loop steps below that run.
    Range source{static_cast<std::int64_t>(chunks.back().last) + 1, static_cast<std::int64_t>(GetSize()) - 1};
    std::size_t hole_counter = 0;

    while (hole.first < source.last) {
        if (source.last < source.first) {
            if (chunks.size() == 1) {
                break;
            }
            // The next source is the gap between the last two runs. It holds at least one point,
            // since neighbouring indices were merged into one run.
            source.last = static_cast<std::int64_t>(chunks.back().first) - 1;
            chunks.pop_back();
            source.first = static_cast<std::int64_t>(chunks.back().last) + 1;
        }
        if (hole.first >= source.last) {
            break;
        }
        // Popped runs no longer count, so running out of holes here means that the remaining
        // survivors are already in place.
        if (hole.last < hole.first) {
            ++hole_counter;
            if (hole_counter >= chunks.size()) {
                break;
            }
            hole = Range{chunks[hole_counter].first, chunks[hole_counter].last};
        }
        const std::int64_t count = std::min(source.last - source.first + 1, hole.last - hole.first + 1);
        // Takes the end of the source, so that what remains is still one range: 2 points out of
        // 5-7 start at 6 and leave 5.
        commands.push_back(CopyCommand{static_cast<std::uint32_t>(source.last - count + 1),
                                       static_cast<std::uint32_t>(hole.first), static_cast<std::uint32_t>(count)});
        source.last -= count;
        hole.first += count;
    }
    return commands;
}

// Runs the same commands on each buffer, which keeps a point's values under one index. Properties
// without a buffer or with elements of 0 bytes have nothing to move.
void PointCloud::ExecuteCopyCommands(const std::vector<CopyCommand>& commands)
{
    for (auto& property : properties_) {
        auto* bytes = static_cast<unsigned char*>(property.data);
        const std::size_t element_size = static_cast<std::size_t>(property.element_size);
        if (!bytes || element_size == 0) {
            continue;
        }
        for (const CopyCommand& command : commands) {
            // memcpy is allowed because the ranges never overlap: a command reads survivors and
            // writes erased places below them.
            std::memcpy(bytes + std::size_t{command.to} * element_size, bytes + std::size_t{command.from} * element_size,
                        std::size_t{command.count} * element_size);
        }
    }
}

// Takes the number of points to drop, not the new size: 10 points less 4 leaves 6. Dropping too
// many gives 0 instead of wrapping around.
void PointCloud::TruncateSize(std::uint64_t n)
{
    size_ = n >= size_ ? 0 : static_cast<std::uint32_t>(size_ - n);
}

// Fills only properties this cloud already has; call ClonePropertiesOf first to receive the
// others. Where the other cloud has no matching property, the added elements stay uninitialised.
bool PointCloud::Append(const PointCloud& other)
{
    const std::uint64_t m = GetSize();
    // Read before resizing: appending a cloud to itself copies its original points once.
    const std::uint64_t n = other.GetSize();
    if (m + n > std::numeric_limits<std::uint32_t>::max()) {
        ulog::Fail("The appended point cloud does not fit into one point cloud.", "zolt::PointCloud::Append");
        return false;
    }
    // Comes before any data pointer is fetched, since growing may move the buffers, and these are
    // also the source's when a cloud is appended to itself.
    Resize(static_cast<std::uint32_t>(m + n));
    if (n == 0) {
        return true;
    }
    for (auto& property : properties_) {
        const PointCloudProperty* source = other.FindProperty(property.key);
        if (!source || !LayoutsMatch(property, *source) || !source->data || !property.data) {
            continue;
        }
        const std::size_t element_size = static_cast<std::size_t>(property.element_size);
        std::memcpy(static_cast<unsigned char*>(property.data) + m * element_size, source->data, n * element_size);
    }
    return true;
}

// Changes positions and normals in place and leaves other properties as they are. The matrix and
// the space must belong together, as nothing here compares them; passing no space leaves the cloud
// without one.
void PointCloud::Transform(const glm::mat4& m, const std::optional<utils::SpaceDefinition>& space)
{
    const std::uint32_t size = GetSize();
    if (glm::vec3* positions = GetPositions()) {
        for (std::uint32_t i = 0; i < size; ++i) {
            positions[i] = glm::vec3(m * glm::vec4(positions[i], 1.0f));
        }
    }
    if (glm::vec3* normals = GetNormals()) {
        // The 3x3 part drops the translation, which must not turn a direction. Normalising
        // afterwards undoes scaling, so a change of length unit keeps normals at length 1.
        const glm::mat3 normal_matrix(m);
        const float epsilon = std::numeric_limits<float>::epsilon();
        for (std::uint32_t i = 0; i < size; ++i) {
            const glm::vec3 n = normals[i];
            // Zero normals mark points without a direction; normalising them would give NaN.
            if (std::abs(n.x) < epsilon && std::abs(n.y) < epsilon && std::abs(n.z) < epsilon) {
                continue;
            }
            normals[i] = glm::normalize(normal_matrix * n);
        }
    }
    space_ = space;
}

bool PointCloud::HasSpace() const
{
    return space_.has_value();
}

const std::optional<utils::SpaceDefinition>& PointCloud::GetSpace() const
{
    return space_;
}

void PointCloud::SetSpace(const std::optional<utils::SpaceDefinition>& space)
{
    space_ = space;
}

std::string PointCloud::GetSpaceId() const
{
    return space_ ? space_->id : std::string("N/A");
}

// Returns true at once when the cloud is already in the target space. The matrix is worked out
// before any point is touched, so a failure leaves both points and space as they were.
bool PointCloud::TransformToSpace(const utils::SpaceDefinition& target)
{
    if (!space_) {
        ulog::Fail("Can not transform point cloud to a new space. It has no current space defined.",
                   "zolt::PointCloud::TransformToSpace");
        return false;
    }
    if (*space_ == target) {
        return true;
    }
    glm::mat4 change(1.0f);
    try {
        change = space_->GetChangeOfSpaceMatrix(target);
    } catch (const std::out_of_range&) {
        // A length unit byte outside the known table.
        ulog::Fail("Can not transform point cloud to a new space. Its length units are not known.",
                   "zolt::PointCloud::TransformToSpace");
        return false;
    }
    Transform(change, target);
    return true;
}

// Without positions, or without points, the result is the box as default-constructed.
geom::TAabb<3, float> GetPointCloudAabb(const PointCloud& cloud)
{
    geom::TAabb<3, float> box;
    const glm::vec3* positions = cloud.GetPositions();
    if (!positions) {
        return box;
    }
    const std::uint32_t size = cloud.GetSize();
    for (std::uint32_t i = 0; i < size; ++i) {
        // The box goes first because min and max return their second argument only when it
        // compares smaller or larger; a NaN coordinate thus leaves the box unchanged.
        box.min = glm::min(box.min, positions[i]);
        box.max = glm::max(box.max, positions[i]);
    }
    return box;
}

// Points on a face of the box stay. Erasing fills holes from the end, so the order of the
// remaining points can change.
void ErasePointsOutsideAabb(const geom::TAabb<3, float>& box, PointCloud& cloud)
{
    const std::uint32_t size = cloud.GetSize();
    // Also keeps the percentage below from dividing by zero.
    if (size == 0) {
        ulog::Info("The AABB cropping removed 0 of 0 points.", "zolt::ErasePointsOutsideAabb");
        return;
    }
    std::vector<std::uint32_t> outside;
    if (const glm::vec3* positions = cloud.GetPositions()) {
        for (std::uint32_t i = 0; i < size; ++i) {
            const glm::vec3& p = positions[i];
            // NaN compares false both ways and so counts as inside.
            const bool below = p.x < box.min.x || p.y < box.min.y || p.z < box.min.z;
            const bool above = p.x > box.max.x || p.y > box.max.y || p.z > box.max.z;
            if (below || above) {
                outside.push_back(i);
            }
        }
    }
    // Read before the list is moved away. With nothing outside, Erase logs its warning and changes
    // nothing; 25 of 200 points are reported as 12.5 percent.
    const std::size_t removed = outside.size();
    cloud.Erase(std::move(outside), nullptr);
    const float percentage = 100.0f * static_cast<float>(removed) / static_cast<float>(size);
    ulog::Info("The AABB cropping removed " + std::to_string(removed) + " of " + std::to_string(size) + " (" +
                   std::to_string(percentage) + "%) points.",
               "zolt::ErasePointsOutsideAabb");
}

}  // namespace zolt
