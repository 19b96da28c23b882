/*
 * Stores equal uniform records once: handles in one share group with the same pair of sizes share
 * a single buffer, and handles with equal bytes share one slot of it. A handle's Set finds the
 * current group's pool, acquires a slot for the bytes and then gives back the slot it had; Bind
 * later attaches that slot's range. The registry keeps weak pointers, so the shared pointers in
 * the handles decide how long a pool lives. Growing keeps slot numbers but replaces the buffer, so
 * handles ask the pool for its id each time.
 */
#include "QOR/internal/UniformRecordPool.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "QOR/detail/UniformRecordHandle.h"
#include "Utils/Log.h"

using namespace gl;

namespace qor::internal {

namespace {

constexpr std::uint32_t FIRST_CAPACITY = 64;

// Adding multiple - 1 before the division rounds up: 100 with 64 gives 163 / 64 * 64 = 128, and
// 128 itself stays 128. The multiple must not be zero.
std::size_t RoundUp(std::size_t value, std::size_t multiple) {
    return (value + multiple - 1) / multiple * multiple;
}

using PoolKey = std::tuple<ContextId, std::size_t, std::size_t>;

// Pools of gone groups, or without holders, live on only through their holders.
std::map<PoolKey, std::weak_ptr<UniformRecordPool>>& Pools() {
    static std::map<PoolKey, std::weak_ptr<UniformRecordPool>> pools;
    return pools;
}

}  // namespace

std::shared_ptr<UniformRecordPool> UniformRecordPool::ForCurrentGroup(std::size_t recordSize, std::size_t blockSize) {
    const ContextId group = CurrentShareGroupId();
    if (group == 0) {
        return nullptr;
    }
    auto& pools = Pools();
    // Swept before the lookup below, since an entry just inserted there is still empty, counts as
    // expired and would be erased under the reference.
    for (auto entry = pools.begin(); entry != pools.end();) {
        entry = entry->second.expired() ? pools.erase(entry) : std::next(entry);
    }
    std::weak_ptr<UniformRecordPool>& open = pools[{group, recordSize, blockSize}];
    std::shared_ptr<UniformRecordPool> pool = open.lock();
    if (!pool) {
        pool = std::make_shared<UniformRecordPool>(group, recordSize, blockSize);
        open = pool;
    }
    return pool;
}

// Needs a current context for the query. A block at least as long as the record keeps a write
// inside its own slot, and offsets must be multiples of the driver's alignment: a block of 80
// bytes with alignment 256 puts slots at 0, 256 and 512.
UniformRecordPool::UniformRecordPool(ContextId group, std::size_t recordSize, std::size_t blockSize)
    : group_(group), recordSize_(recordSize), blockSize_(std::max(recordSize, blockSize)) {
    GLint alignment = 1;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
    stride_ = RoundUp(blockSize_, static_cast<std::size_t>(std::max(alignment, 1)));
}

UniformRecordPool::~UniformRecordPool() {
    if (buffer_ != 0 && MayDelete(group_, "uniform buffer")) {
        glDeleteBuffers(1, &buffer_);
    }
}

// The bytes are compared raw, so padding counts too: records with equal fields but different
// padding get separate slots.
std::uint32_t UniformRecordPool::Acquire(const void* bytes) {
    std::string key(static_cast<const char*>(bytes), recordSize_);
    const auto found = slotOfBytes_.find(key);
    if (found != slotOfBytes_.end()) {
        ++records_[found->second].holders;
        return found->second;
    }
    if (freeSlots_.empty() && !Grow()) {
        return NO_SLOT;
    }
    const std::uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    // Written through the copy target, which leaves the caller's GL_UNIFORM_BUFFER binding
    // untouched.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(GetOffset(slot)), static_cast<GLsizeiptr>(recordSize_),
                    bytes);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    // The record keeps its own copy of the key, because Release needs it to find the map entry.
    // The copy is made before the key is moved away.
    records_[slot] = {1, key};
    slotOfBytes_.emplace(std::move(key), slot);
    return slot;
}

// The slot must still have a holder, as the unsigned count would wrap below zero. The GPU bytes
// stay until the slot's next Acquire overwrites them.
void UniformRecordPool::Release(std::uint32_t slot) {
    Record& record = records_[slot];
    if (--record.holders > 0) {
        return;
    }
    slotOfBytes_.erase(record.bytes);
    record.bytes.clear();
    freeSlots_.push_back(slot);
}

// Compares with the copy in memory, so nothing is read back from the GPU. The slot must be held,
// since a free one has no bytes stored.
bool UniformRecordPool::Holds(std::uint32_t slot, const void* bytes) const {
    return std::memcmp(records_[slot].bytes.data(), bytes, recordSize_) == 0;
}

void UniformRecordPool::Bind(unsigned int bindingPoint, std::uint32_t slot) const {
    if (IsCurrent(group_)) {
        glBindBufferRange(GL_UNIFORM_BUFFER, bindingPoint, buffer_, static_cast<GLintptr>(GetOffset(slot)),
                          static_cast<GLsizeiptr>(blockSize_));
    }
}

// Twice the records in a new buffer, the old ones copied on the GPU. The new slots are handed out from
// the low end up.
bool UniformRecordPool::Grow() {
    const auto count = static_cast<std::uint32_t>(records_.size());
    const std::uint32_t capacity = count == 0 ? FIRST_CAPACITY : 2 * count;
    const unsigned int grown =
        RegrowBuffer(buffer_, std::uint64_t{count} * stride_, std::uint64_t{capacity} * stride_);
    // No member has changed yet at this point, so a failure leaves the slots and their holders as
    // they were.
    if (grown == 0) {
        ulog::Fail("Could not generate OpenGL uniform buffer.", "qor::SharedUniformRecord::Set");
        return false;
    }
    buffer_ = grown;
    records_.resize(capacity);
    // Counts one above the slot it pushes, so the unsigned counter cannot wrap at zero: the first
    // growth runs from 64 to 1 and pushes 63 down to 0, and Acquire then takes 0 from the back.
    for (std::uint32_t slot = capacity; slot > count; --slot) {
        freeSlots_.push_back(slot - 1);
    }
    return true;
}

UniformRecordHandle::UniformRecordHandle(std::size_t recordSize, std::size_t blockSize)
    : recordSize_(static_cast<std::uint32_t>(recordSize)), blockSize_(static_cast<std::uint32_t>(blockSize)) {}

UniformRecordHandle::~UniformRecordHandle() {
    Release();
}

void UniformRecordHandle::Set(const void* bytes) {
    const ContextId group = CurrentShareGroupId();
    if (group == 0) {
        return;
    }
    const bool sameGroup = pool_ && pool_->GetGroup() == group;
    // Spares the hashing and the slot change when the same bytes are set again, as long as the
    // group is the same.
    if (sameGroup && pool_->Holds(slot_, bytes)) {
        return;
    }
    std::shared_ptr<UniformRecordPool> pool = sameGroup ? pool_ : UniformRecordPool::ForCurrentGroup(recordSize_, blockSize_);
    // Taken before the old record is let go, so that a record this handle alone holds is not freed and
    // written again for nothing.
    const std::uint32_t slot = pool->Acquire(bytes);
    // The local pointer keeps the pool alive here even when this handle was its only user. If
    // Acquire failed, the handle ends up empty and Bind does nothing.
    Release();
    if (slot != UniformRecordPool::NO_SLOT) {
        pool_ = std::move(pool);
        slot_ = slot;
    }
}

void UniformRecordHandle::Bind(unsigned int bindingPoint) const {
    if (pool_) {
        pool_->Bind(bindingPoint, slot_);
    }
}

void UniformRecordHandle::Release() {
    if (pool_) {
        // The slot goes back first, because dropping the pointer may destroy the pool.
        pool_->Release(slot_);
        pool_.reset();
        slot_ = 0;
    }
}

unsigned int UniformRecordHandle::GetBufferId() const {
    return pool_ ? pool_->GetBufferId() : 0;
}

std::uint64_t UniformRecordHandle::GetOffset() const {
    return pool_ ? pool_->GetOffset(slot_) : 0;
}

}  // namespace qor::internal
